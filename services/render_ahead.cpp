#include "services/render_ahead.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "services/commands/utf8.h"
#include "services/files/file_commands.h"
#include "services/render/render_md.h"

namespace tl::services {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The text the page decodes from these bytes, when it decodes them as UTF-8:
// the same bytes without a leading byte order mark.
std::optional<std::string> utf8_text(const commands::Bytes& bytes) {
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!commands::is_valid_utf8(view)) return std::nullopt;
    if (view.starts_with(kByteOrderMark)) view.remove_prefix(kByteOrderMark.size());
    return std::string(view);
}

}  // namespace

RenderAhead::~RenderAhead() {
    if (thread_.joinable()) thread_.join();
}

void RenderAhead::start(const std::string& path) {
    std::lock_guard lock(mutex_);
    if (started_) return;
    started_ = running_ = true;
    thread_ = std::thread([this, path] { render(path); });
}

void RenderAhead::render(const std::string& path) {
    std::string html;
    try {
        std::optional<std::string> text;
        std::error_code size_error;
        const std::uintmax_t size = std::filesystem::file_size(path, size_error);
        if (!size_error && size <= kRenderedAtOnce) {
            const commands::Answer read = files::read_md(path);
            if (read.kind == commands::Answer::Kind::Ok && read.bytes) text = utf8_text(*read.bytes);
        }
        {
            std::lock_guard lock(mutex_);
            text_ = std::move(text);
            read_ = true;
        }
        finished_.notify_all();
        // text_ is only ever taken once running_ is false.
        if (text_) html = render::render_md(*text_);
    } catch (...) {
        // Out of memory on a huge file: the page's own request will say so.
        std::lock_guard lock(mutex_);
        text_.reset();
    }
    std::lock_guard lock(mutex_);
    html_ = std::move(html);
    read_ = true;
    running_ = false;
    finished_.notify_all();
}

std::optional<std::string> RenderAhead::take(std::string_view text) {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return read_ || !running_; });
    if (text_ && text.size() < text_->size()) return std::nullopt;
    finished_.wait(lock, [this] { return !running_; });
    std::optional<std::string> rendered = std::exchange(text_, std::nullopt);
    std::string html = std::exchange(html_, std::string());
    lock.unlock();
    if (!rendered || *rendered != text) return std::nullopt;
    return html;
}

}  // namespace tl::services
