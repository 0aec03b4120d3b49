// PageJava: the Java side of the browser build, answered by the page's JavaScript. The engine's
// calls on the current activity (the ad wire, java/src/com/crewgun/engine/AdWire.java) go to
// `crewgunWire.call(method, args)` in the page, its arguments as a JSON array of strings and
// numbers; the page's ad side answers with `Module.crewgunSend(object, handler, arg)`, which
// queues the message as a Java thread's would (delivered in step 3 of the next frame). The
// page's wire is web/ad_wire.js; the test ad side (web/test_ads.js) or a real network's web SDK
// stands behind it.
// A class the page does not have, or a method the wire lacks, is missing as on the JNI side: the
// call returns false and the bridge logs it. A method that throws in the page is logged there and
// returns false.
// Depends on: the Java facade (java.h), Emscripten; page_java.cpp is in the browser build only.
// Traps: one bridge per page: the page's messages reach the backend made last.
#pragma once

#include "engine/java/java.h"

#include <memory>

namespace eng {

class Log;

/// The page's Java side (present: the game runs with its ad layer as on a phone).
std::unique_ptr<JavaBackend> page_java_backend(Log& log);

}  // namespace eng
