package com.crewgun.engine;

/**
 * The engine's player class on the Java side. The engine reads the activity it calls into from
 * {@link #currentActivity}; the Android glue (or the desktop test activity) sets it.
 */
public final class Player {
    /** The current activity: the target of every call the engine makes by name. */
    public static volatile AdWire currentActivity;

    private Player() {}
}
