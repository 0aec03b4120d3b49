package com.crewgun.engine;

/**
 * Messages from the Java side to the engine. Any thread may call {@link #sendMessage}; the engine
 * queues the message and delivers it on its main thread, in the order sent, to the handler named
 * on the first active object with that name.
 *
 * <p>The engine attaches its inbox (a native address) while it listens. Every method here holds
 * the class lock, so once {@link #detach} returns no native call uses the old inbox.
 */
public final class NativeBridge {
    private static long inbox;

    private NativeBridge() {}

    /** Called by the engine (main thread) when it starts listening. */
    static synchronized void attach(long engineInbox) {
        inbox = engineInbox;
    }

    /** Called by the engine (main thread) when it stops listening; another engine's inbox stays. */
    static synchronized void detach(long engineInbox) {
        if (inbox == engineInbox) inbox = 0;
    }

    /**
     * Sends {@code handler(arg)} to the engine object {@code object}; {@code arg} null sends the
     * message without argument. Returns false when no engine listens (the message is dropped).
     */
    public static synchronized boolean sendMessage(String object, String handler, String arg) {
        if (object == null || handler == null) throw new IllegalArgumentException("object and handler must not be null");
        if (inbox == 0) return false;
        nativeSendMessage(inbox, object, handler, arg);
        return true;
    }

    /** Runs on the calling Java thread; marshals the texts and queues them for the main thread. */
    private static native void nativeSendMessage(long inbox, String object, String handler, String arg);
}
