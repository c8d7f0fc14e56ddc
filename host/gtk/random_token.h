// Unguessable names: the bridge's per-window key and the tokens of byte answers.
#pragma once

#include <string>

#include "host/gtk/compat.h"

namespace tl::host::gtk {

inline std::string random_token() {
    gchar* uuid = g_uuid_string_random();
    std::string token(uuid);
    g_free(uuid);
    return token;
}

}  // namespace tl::host::gtk
