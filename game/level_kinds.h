// The hazards a level lists: one row each, the one list the level code takes them from.
//   X(name, placeholder)
// `name` is the hazard's one name: ManageLevel's list, CreateLevel's template field
// `pref_<name>` (set in "level creator.json" to "track/<name>"), the template's file
// content/resources/track/<name>.json, the plan word of tools/make_levels.py and the stem of its
// objects' names in the level files (tools/make_levels.py reads the lists from the schema, which
// the registry writes). `placeholder` is the text a sketched object's name contains for
// ManageLevel::change_obstacles to make this hazard ("": none; the turning platform has its own
// operation); rows are tried in this order, the first contained wins.
// The rows are in the lists' declaration order, which is their order in the content, the dump
// and the schema: a new row goes where its fields should stand.
// Hazards a level places without listing them (the first level's) need no row: a template and
// the generator's entry are enough.
#pragma once

#define CREWGUN_LEVEL_HAZARDS(X)                      \
  X(obstacle_double_pipe, "Obstacle Double Pipe")     \
  X(obstacle_pipe, "Obstacle Pipe")                   \
  X(pipe_obstacle, "PipeObstacle")                    \
  X(spike_obstacle, "SpikesObstacle")                 \
  X(spinning_sticks, "Spinning Sticks With Spikes")   \
  X(turn_platform, "")
