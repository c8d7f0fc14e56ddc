// The engine looks the accessibility bus up, waiting for the answer, when it
// starts its first web process. In a session where nothing has used that bus
// yet, the answer waits for the bus to be started, about a tenth of a second
// on the open's critical path. Asking early, without waiting, lets it start
// while the toolkit does.
#pragma once

namespace tl::host::gtk {

// Sends the lookup on the session bus and returns at once; the answer is
// dropped. Does nothing without a session bus address.
void warm_accessibility_bus();

}  // namespace tl::host::gtk
