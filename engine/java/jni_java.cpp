// C++ -> Java half of the JNI backend: classes, the static activity field, calls by name with
// method ids cached per target, every Java exception (a missing method included) cleared and
// logged. One thread at a time (the engine's main thread), though not always the thread that
// started the backend; each operation runs in its own local-reference frame, since the main
// thread never returns to Java to free them.
// Classes resolve through the class loader that loaded NativeBridge, kept at start: JNI's
// FindClass on a thread attached from native code searches only the system loader, which on
// Android does not hold the app's classes.
#include "engine/core/log.h"
#include "engine/core/text_clip.h"
#include "engine/java/jni_backend.h"
#include "engine/java/jni_natives.h"
#include "engine/java/jvm_library.h"
#include "engine/java/utf16.h"

#include <jni.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CREWGUN_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CREWGUN_LSAN 1
#endif
#endif
#ifdef CREWGUN_LSAN
// The JVM lives until the process ends (it cannot be restarted) and frees none of its own memory
// at exit, so LeakSanitizer would report libjvm's allocations; they are not ours. libjvm is
// opened with dlopen, so its thread-locals are dynamic TLS, whose blocks the leak check's tracer
// misreads and crashes on at exit unless __tls_get_addr is left alone. Weak: a program with
// suppressions of its own defines these hooks itself (and names libjvm there if it runs one).
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libjvm.so\n"; }
extern "C" __attribute__((weak)) const char* __lsan_default_options() {
  return "print_suppressions=0:intercept_tls_get_addr=0";
}
#endif

namespace eng {
namespace {

constexpr jint jni_version = JNI_VERSION_1_8;

// Detaches, when its thread ends, a thread this backend attached: a native thread must not end
// attached (Android aborts the process; a desktop JVM keeps its Thread object for ever).
struct AttachedThread {
  JavaVM* vm = nullptr;
  ~AttachedThread() {
    if (vm) vm->DetachCurrentThread();
  }
};
thread_local AttachedThread attached_thread;

struct Ref {
  jobject global = nullptr;  ///< a class (find_class) or an object (static_object)
  bool is_class = false;
  std::string class_name;    ///< for log lines
  /// "name(sig)" of an instance method, "static name(sig)" of a static one; null: missing
  /// (logged once).
  std::unordered_map<std::string, jmethodID> methods;
};

// One local-reference frame for the duration of a scope.
class LocalFrame {
 public:
  LocalFrame(JNIEnv* env, jint capacity) : env_(env), ok_(env->PushLocalFrame(capacity) == JNI_OK) {}
  ~LocalFrame() {
    if (ok_) env_->PopLocalFrame(nullptr);
  }
  bool ok() const { return ok_; }

 private:
  JNIEnv* env_;
  bool ok_;
};

class JniJava final : public JavaBackend {
 public:
  JniJava(JavaVM* vm, Log& log) : vm_(vm), log_(log) {}

  ~JniJava() override {
    JNIEnv* e = env();
    if (!e) return;
    detach_inbox(e);
    for (auto& [token, ref] : refs_) e->DeleteGlobalRef(ref->global);
    if (bridge_) e->DeleteGlobalRef(bridge_);
    if (loader_) e->DeleteGlobalRef(loader_);
  }

  bool init() {
    JNIEnv* e = env();
    if (!e) return false;
    LocalFrame frame(e, 8);
    jclass bridge = e->FindClass("com/crewgun/engine/NativeBridge");
    if (failed(e, "find com.crewgun.engine.NativeBridge (is the Java side on the class path?)") || !bridge)
      return false;
    if (!register_bridge_natives(e, bridge)) {
      failed(e, "register the natives of com.crewgun.engine.NativeBridge");
      return false;
    }
    attach_ = e->GetStaticMethodID(bridge, "attach", "(J)V");
    if (failed(e, "NativeBridge.attach(long)")) return false;
    detach_ = e->GetStaticMethodID(bridge, "detach", "(J)V");
    if (failed(e, "NativeBridge.detach(long)")) return false;
    jclass cls = e->FindClass("java/lang/Class");
    jmethodID get_loader = e->GetMethodID(cls, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject loader = get_loader ? e->CallObjectMethod(bridge, get_loader) : nullptr;
    if (failed(e, "NativeBridge's class loader")) return false;
    if (loader) {  // null: the bootstrap loader, which FindClass reaches from any thread
      jclass loader_class = e->FindClass("java/lang/ClassLoader");
      load_class_ = e->GetMethodID(loader_class, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
      if (failed(e, "ClassLoader.loadClass")) return false;
      loader_ = e->NewGlobalRef(loader);
    }
    get_field_ = e->GetMethodID(cls, "getField", "(Ljava/lang/String;)Ljava/lang/reflect/Field;");
    jclass field = e->FindClass("java/lang/reflect/Field");
    field_get_ = e->GetMethodID(field, "get", "(Ljava/lang/Object;)Ljava/lang/Object;");
    jclass object = e->FindClass("java/lang/Object");
    to_string_ = e->GetMethodID(object, "toString", "()Ljava/lang/String;");
    get_name_ = e->GetMethodID(cls, "getName", "()Ljava/lang/String;");
    if (failed(e, "look up java.lang reflection")) return false;
    bridge_ = static_cast<jclass>(e->NewGlobalRef(bridge));
    return bridge_ != nullptr;
  }

  bool present() const override { return true; }

  Token find_class(std::string_view name) override {
    JNIEnv* e = env();
    if (!e) return 0;
    LocalFrame frame(e, 4);
    if (!frame.ok()) return failed(e, "local frame"), 0;
    jclass cls = nullptr;
    if (loader_) {
      jstring binary_name = new_string(e, name);
      if (failed(e, "no class " + std::string(name)) || !binary_name) return 0;
      cls = static_cast<jclass>(e->CallObjectMethod(loader_, load_class_, binary_name));
    } else {
      std::string slashed(name);
      for (char& c : slashed)
        if (c == '.') c = '/';
      cls = e->FindClass(slashed.c_str());
    }
    if (failed(e, "no class " + std::string(name)) || !cls) return 0;
    return keep(e, cls, true, std::string(name));
  }

  Token static_object(Token cls_token, std::string_view field) override {
    JNIEnv* e = env();
    Ref* cls = ref(cls_token);
    if (!e || !cls) return 0;
    LocalFrame frame(e, 8);
    if (!frame.ok()) return failed(e, "local frame"), 0;
    const std::string what = cls->class_name + "." + std::string(field);
    jstring fname = new_string(e, field);
    if (failed(e, what) || !fname) return 0;
    jobject f = e->CallObjectMethod(cls->global, get_field_, fname);
    if (failed(e, "no public field " + what) || !f) return 0;
    jobject value = e->CallObjectMethod(f, field_get_, nullptr);
    if (failed(e, "read " + what + " (is it static?)")) return 0;
    if (!value) {
      log_.warn("java: " + what + " is null");
      return 0;
    }
    jclass vc = e->GetObjectClass(value);
    return keep(e, value, false, class_name(e, vc));
  }

  bool call(Token target, bool is_static, std::string_view method, JavaArgs args, std::string* text) override {
    JNIEnv* e = env();
    Ref* r = ref(target);
    if (!e || !r) return false;
    if (is_static && !r->is_class) {
      log_.warn("java: static call " + std::string(method) + " on an object of " + r->class_name + "; skipped");
      return false;
    }
    LocalFrame frame(e, jint(args.size()) + 4);
    if (!frame.ok()) return failed(e, "local frame"), false;
    const std::string sig = java_signature(args, text != nullptr);
    jmethodID id = method_id(e, *r, is_static, method, sig);
    if (!id) return false;

    std::array<jvalue, 8> small{};
    std::vector<jvalue> big;
    jvalue* values = small.data();
    if (args.size() > small.size()) {
      big.resize(args.size());
      values = big.data();
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (auto* s = std::get_if<std::string>(&args[i])) {
        values[i].l = new_string(e, *s);
        if (failed(e, std::string(method) + ": argument " + std::to_string(i + 1))) return false;
      } else {
        values[i].i = std::get<std::int32_t>(args[i]);
      }
    }
    jobject result = nullptr;
    if (is_static) {
      auto* cls = static_cast<jclass>(r->global);
      if (text)
        result = e->CallStaticObjectMethodA(cls, id, values);
      else
        e->CallStaticVoidMethodA(cls, id, values);
    } else {
      if (text)
        result = e->CallObjectMethodA(r->global, id, values);
      else
        e->CallVoidMethodA(r->global, id, values);
    }
    if (failed(e, r->class_name + "." + std::string(method) + sig + " threw")) return false;
    if (text) *text = java_text(e, static_cast<jstring>(result));
    return true;
  }

  void release(Token token) override {
    auto it = refs_.find(token);
    if (it == refs_.end()) return;
    if (JNIEnv* e = env()) e->DeleteGlobalRef(it->second->global);
    refs_.erase(it);
  }

  void set_inbox(Inbox inbox) override {
    JNIEnv* e = env();
    if (!e) return;
    const bool on = bool(inbox);
    if (!on) detach_inbox(e);
    if (!inbox_) inbox_ = std::make_unique<JniInbox>();
    {
      std::lock_guard lock(inbox_->mutex);
      inbox_->fn = std::move(inbox);
    }
    if (on && !attached_) {
      e->CallStaticVoidMethod(bridge_, attach_, jlong(reinterpret_cast<std::uintptr_t>(inbox_.get())));
      attached_ = !failed(e, "NativeBridge.attach");
    }
  }

 private:
  JNIEnv* env() {
    JNIEnv* e = nullptr;
    const jint rc = vm_->GetEnv(reinterpret_cast<void**>(&e), jni_version);
    if (rc == JNI_OK) return e;
    if (rc == JNI_EDETACHED && vm_->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), nullptr) == JNI_OK) {
      attached_thread.vm = vm_;
      return e;
    }
    if (!env_failure_logged_) {
      env_failure_logged_ = true;
      log_.error("java: this thread cannot reach the JVM; Java calls are skipped");
    }
    return nullptr;
  }

  void detach_inbox(JNIEnv* e) {
    if (!attached_ || !inbox_) return;
    // Synchronised on NativeBridge: once it returns, no native is running with this inbox.
    e->CallStaticVoidMethod(bridge_, detach_, jlong(reinterpret_cast<std::uintptr_t>(inbox_.get())));
    failed(e, "NativeBridge.detach");
    attached_ = false;
  }

  /// Clears a pending exception and logs it with `what`; true when there was one.
  bool failed(JNIEnv* e, const std::string& what) {
    if (!e->ExceptionCheck()) return false;
    jthrowable t = e->ExceptionOccurred();
    e->ExceptionClear();
    std::string detail;
    if (t) {
      auto s = static_cast<jstring>(e->CallObjectMethod(t, to_string_));
      if (e->ExceptionCheck())
        e->ExceptionClear();
      else
        detail = java_text(e, s);
      if (s) e->DeleteLocalRef(s);
      e->DeleteLocalRef(t);
    }
    log_.warn("java: " + what + (detail.empty() ? "" : ": " + clip_text(detail)));  // a Java message may be huge
    return true;
  }

  jmethodID method_id(JNIEnv* e, Ref& r, bool is_static, std::string_view method, const std::string& sig) {
    std::string key = is_static ? "static " : "";
    key.append(method).append(sig);
    if (auto it = r.methods.find(key); it != r.methods.end()) return it->second;
    const std::string name(method);
    jmethodID id = nullptr;
    if (is_static) {
      id = e->GetStaticMethodID(static_cast<jclass>(r.global), name.c_str(), sig.c_str());
    } else {
      jclass cls = e->GetObjectClass(r.global);
      id = e->GetMethodID(cls, name.c_str(), sig.c_str());
      e->DeleteLocalRef(cls);
    }
    if (failed(e, "no method " + name + sig + " on " + r.class_name)) id = nullptr;
    r.methods.emplace(std::move(key), id);  // a miss is logged once per target
    return id;
  }

  jstring new_string(JNIEnv* e, std::string_view text) {
    const std::u16string units = utf8_to_utf16(text);
    return e->NewString(reinterpret_cast<const jchar*>(units.data()), jsize(units.size()));
  }

  std::string class_name(JNIEnv* e, jclass cls) {
    auto s = static_cast<jstring>(e->CallObjectMethod(cls, get_name_));
    if (e->ExceptionCheck()) {
      e->ExceptionClear();
      return "?";
    }
    return java_text(e, s);
  }

  Token keep(JNIEnv* e, jobject local, bool is_class, std::string name) {
    auto r = std::make_unique<Ref>();
    r->global = e->NewGlobalRef(local);
    if (!r->global) return failed(e, "out of global references"), 0;
    r->is_class = is_class;
    r->class_name = std::move(name);
    const Token t = reinterpret_cast<Token>(r.get());
    refs_.emplace(t, std::move(r));
    return t;
  }

  Ref* ref(Token token) {
    auto it = refs_.find(token);
    return it == refs_.end() ? nullptr : it->second.get();
  }

  JavaVM* vm_;
  Log& log_;
  jclass bridge_ = nullptr;
  jobject loader_ = nullptr;  ///< NativeBridge's class loader; null: FindClass
  jmethodID load_class_ = nullptr;
  jmethodID attach_ = nullptr, detach_ = nullptr;
  jmethodID get_field_ = nullptr, field_get_ = nullptr, to_string_ = nullptr, get_name_ = nullptr;
  std::unique_ptr<JniInbox> inbox_;
  bool attached_ = false;
  bool env_failure_logged_ = false;
  std::unordered_map<Token, std::unique_ptr<Ref>> refs_;
};

using GetCreatedJavaVMs = jint(JNICALL*)(JavaVM**, jsize, jsize*);
using CreateJavaVM = jint(JNICALL*)(JavaVM**, void**, void*);

// The process's JVM: the one already running, or a new one with `class_path`. libjvm is loaded
// here, on the first call, not linked.
JavaVM* process_vm(const std::string& class_path, Log& log) {
  const auto lib = load_jvm_library();
  if (!lib) {
    log.error("java: " + lib.error());
    return nullptr;
  }
  const auto get_created = reinterpret_cast<GetCreatedJavaVMs>(jvm_symbol("JNI_GetCreatedJavaVMs"));
  const auto create = reinterpret_cast<CreateJavaVM>(jvm_symbol("JNI_CreateJavaVM"));
  if (!get_created || !create) {
    log.error("java: " + *lib + " has no JNI_CreateJavaVM / JNI_GetCreatedJavaVMs");
    return nullptr;
  }
  JavaVM* vm = nullptr;
  jsize count = 0;
  if (get_created(&vm, 1, &count) == JNI_OK && count > 0) {
    JNIEnv* e = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&e), jni_version) == JNI_EDETACHED)
      vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&e), nullptr);
    if (e) {
      LocalFrame frame(e, 4);
      jclass system = e->FindClass("java/lang/System");
      jmethodID get = system ? e->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;") : nullptr;
      jobject cp = get ? e->CallStaticObjectMethod(system, get, e->NewStringUTF("java.class.path")) : nullptr;
      if (e->ExceptionCheck()) e->ExceptionClear();
      const std::string running = java_text(e, static_cast<jstring>(cp));
      if (running != class_path)
        log.warn("java: the JVM already runs with class path " + running + "; " + class_path + " is not used");
    }
    return vm;
  }
  std::string cp = "-Djava.class.path=" + class_path;
  // -Xrs: the host keeps its own signal handling (Ctrl-C, SIGTERM). A small serial heap and the
  // quick compiler: the Java side here is a thin test activity.
  std::array<JavaVMOption, 5> options{{
      {const_cast<char*>(cp.c_str()), nullptr},
      {const_cast<char*>("-Xrs"), nullptr},
      {const_cast<char*>("-Xmx64m"), nullptr},
      {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
      {const_cast<char*>("-XX:TieredStopAtLevel=1"), nullptr},
  }};
  JavaVMInitArgs args{};
  args.version = jni_version;
  args.nOptions = jint(options.size());
  args.options = options.data();
  args.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* env = nullptr;
  const jint rc = create(&vm, reinterpret_cast<void**>(&env), &args);
  if (rc != JNI_OK) {
    log.error("java: the JVM did not start (JNI error " + std::to_string(rc) + ")");
    return nullptr;
  }
  return vm;
}

}  // namespace

std::unique_ptr<JavaBackend> jni_backend(const std::string& class_path, Log& log) {
  JavaVM* vm = process_vm(class_path, log);
  if (!vm) return nullptr;
  auto backend = std::make_unique<JniJava>(vm, log);
  if (!backend->init()) return nullptr;
  return backend;
}

}  // namespace eng
