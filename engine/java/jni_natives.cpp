// Natives of com.crewgun.engine.NativeBridge. They only marshal and enqueue: no engine state is
// touched here beyond the inbox, which queues into the World for the main thread.
#include "engine/java/jni_natives.h"

#include "engine/java/utf16.h"

#include <string>

namespace eng {

std::string java_text(JNIEnv* env, jstring s) {
  if (!s) return {};
  const jsize n = env->GetStringLength(s);
  std::u16string units(std::size_t(n), u'\0');
  env->GetStringRegion(s, 0, n, reinterpret_cast<jchar*>(units.data()));
  return utf16_to_utf8(units);
}

namespace {

// NativeBridge.nativeSendMessage(long inbox, String object, String handler, String arg).
// Called on whichever Java thread sends the message (an SDK callback thread, the UI thread, or
// the main thread inside a call from C++), while NativeBridge's class lock is held.
void JNICALL native_send_message(JNIEnv* env, jclass, jlong inbox, jstring object, jstring handler, jstring arg) {
  auto* box = reinterpret_cast<JniInbox*>(static_cast<std::uintptr_t>(inbox));
  if (!box) return;
  MessageArg a;
  if (arg) a = java_text(env, arg);
  std::string o = java_text(env, object), h = java_text(env, handler);
  std::lock_guard lock(box->mutex);
  if (box->fn) box->fn(std::move(o), std::move(h), std::move(a));
}

}  // namespace

bool register_bridge_natives(JNIEnv* env, jclass bridge) {
  static const JNINativeMethod methods[] = {
      {const_cast<char*>("nativeSendMessage"),
       const_cast<char*>("(JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
       reinterpret_cast<void*>(&native_send_message)},
  };
  return env->RegisterNatives(bridge, methods, 1) == JNI_OK;
}

}  // namespace eng
