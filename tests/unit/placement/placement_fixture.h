// Shared setting for the placement tests: a fake host with a main window on a
// 1920×1040 work area whose frame is 16×39, and the placement record map.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "fake_host.h"
#include "placement/win_fx.h"

namespace tl::test {

// The geometry a test expects a window to have: outer position and client size.
struct Geometry {
    host::Point position;
    host::Size inner;
    bool operator==(const Geometry&) const = default;
};

inline Geometry geometry_of(const FakeWindow& w) {
    return {w.position, w.inner};
}

inline void PrintTo(const Geometry& g, std::ostream* os) {
    *os << "(" << g.position.x << "," << g.position.y << " " << g.inner.width << "x" << g.inner.height << ")";
}

class PlacementTest : public ::testing::Test {
protected:
    FakeHost host;
    placement::WinFxMap map;
    std::shared_ptr<FakeWindow> main = host.add_window("main");

    std::optional<std::string> side_of(const std::string& label) {
        auto fx = map.find(label);
        return fx ? fx->side : std::nullopt;
    }
};

}  // namespace tl::test

namespace tl::placement {
inline void PrintTo(const SnapRect& r, std::ostream* os) {
    *os << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}
}  // namespace tl::placement
