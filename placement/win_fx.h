// Per-window placement memory: which half a window is snapped to, where it was
// before, and where the snap should have put it.
//
// Records are created on first use and never removed, so a settle check that
// outlives its window still finds a record to compare against; labels are
// never reused, so a stale record cannot leak into a new window.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/host.h"

namespace tl::placement {

// A window rectangle in physical pixels. In `WinFx::restore` the size is the
// client area; in `WinFx::expected` it is the outer size, frame included.
struct SnapRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool operator==(const SnapRect&) const = default;
};

struct WinFx {
    std::optional<std::string> side;  // "left" or "right" while snapped
    double scale = 0;                 // scale factor when the snap geometry was last applied
    std::uint64_t generation = 0;     // move and resize events seen; never reset
    std::optional<SnapRect> restore;  // outer position + client size from before the first snap
    // Maximized or full screen before the first snap: restoring returns to
    // that state instead of to `restore`.
    host::SizeState restore_state = host::SizeState::Normal;
    // The snap took the window out of that state: its frame was measured in
    // the old state, so the settle check applies the half again once the
    // window manager has redrawn the frame.
    bool refit = false;
    std::optional<SnapRect> expected;  // outer rectangle the last applied snap should produce

    // Forgets the snap; `scale` and `generation` describe history, not the
    // snap, and stay.
    void forget_snap() {
        side.reset();
        restore.reset();
        restore_state = host::SizeState::Normal;
        refit = false;
        expected.reset();
    }
};

// One lock for the whole map, held for a single read or change of one record
// and never across a window call: window calls raise move/resize events whose
// handler takes this lock again.
class WinFxMap {
public:
    // Runs `change` on the window's record, creating it first if missing, and
    // returns what `change` returns.
    template <class F>
    auto update(const std::string& label, F&& change) {
        std::lock_guard lock(mutex_);
        return std::forward<F>(change)(records_[label]);
    }

    // Runs `change` only if the window has a record; tells whether it did.
    template <class F>
    bool update_existing(const std::string& label, F&& change) {
        std::lock_guard lock(mutex_);
        auto it = records_.find(label);
        if (it == records_.end()) return false;
        std::forward<F>(change)(it->second);
        return true;
    }

    // A copy of the window's record, or nothing if it has none.
    std::optional<WinFx> find(const std::string& label) const {
        std::lock_guard lock(mutex_);
        auto it = records_.find(label);
        if (it == records_.end()) return std::nullopt;
        return it->second;
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, WinFx> records_;
};

}  // namespace tl::placement
