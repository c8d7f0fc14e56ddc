// The one answer to one bridge message. Kept alive by reference, so an answer
// may come later (the open-file dialog answers when the user has chosen).
#pragma once

#include <string>

#include "host/gtk/compat.h"

namespace tl::host::gtk {

class Reply {
public:
    Reply(WebKitScriptMessageReply* reply, JSCContext* context);
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    Reply(Reply&& other) noexcept;
    Reply& operator=(Reply&&) = delete;
    // An answer never given is given as an error, so a page call never hangs.
    ~Reply();

    // `kept`, when not empty, names the text answer for a later same_text.
    void json(const std::string& json_text, const std::string& kept = {});  // {ok: true, json[, kept]}
    void bytes(const std::string& url);                                     // {ok: true, bytes}
    void direct(const std::string& token);                                  // {ok: true, direct}
    void direct_text(const std::string& token,
                     const std::string& kept = {});  // {ok: true, directText[, kept]}
    void same_text(const std::string& kept);         // {ok: true, sameText}
    void error(const std::string& message);          // {ok: false, error}

private:
    void send(bool ok, const char* key, const std::string& text, const std::string& kept = {});
    WebKitScriptMessageReply* reply_;
    JSCContext* context_;
};

}  // namespace tl::host::gtk
