// What the program's children inherit from it, chosen so the web process,
// which parses and lays out untrusted documents, gets as little as it can.
//
// The engine's bubblewrap launcher binds the parent folder of GStreamer's
// registry read-write into the web process: with the usual environment that is
// the user's whole cache folder, every other program's cache included. Pointed
// at the program's own cache folder, the web process sees that folder alone.
//
// Run as root the web process is root too: the launcher asks bwrap for no user
// namespace and no capability drop, and bwrap, started by root, hands its own
// capabilities to its child. Those come from the program's bounding set, so the
// program lowers it to the two bwrap needs to build the sandbox
// (CAP_SYS_ADMIN for the namespaces and mounts, CAP_NET_ADMIN for the loopback
// of its empty network).
#pragma once

#include <gio/gio.h>

#include <string>

namespace tl::host::gtk {

// Call first, while the program has one thread: it sets the environment every
// child starts from and the bounding set every thread and child inherits.
void confine_children(const std::string& program);

// The program's own cache folder (the user's cache folder + program name).
const std::string& program_cache_folder();

// A program the user opens (the browser for a link) gets the user's cache
// folder back.
void give_back_user_environment(GAppLaunchContext* context);

}  // namespace tl::host::gtk
