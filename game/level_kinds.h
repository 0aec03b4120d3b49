// The hazards a level lists: one row each, the one list the level code takes them from.
//   X(name, placeholder, tried)
// `name` is the hazard's one name: ManageLevel's list, CreateLevel's template field
// `pref_<name>` (set in "level creator.json" to "track/<name>"), the template's file
// content/resources/track/<name>.json, the plan word of tools/make_levels.py and the stem of its
// objects' names in the level files (tools/make_levels.py reads the lists from the schema, which
// the registry writes). `placeholder` is the text a sketched object's name contains for
// ManageLevel::change_obstacles to make this hazard ("": none; the turning platform has its own
// operation). `tried` is the placeholder's place in the order change_obstacles tries them (the
// first a name contains wins): "SpikesObstacle" before "PipeObstacle", unlike the lists' order.
// The rows are in the lists' declaration order, which is their order in the content, the dump
// and the schema: a new row goes where its fields should stand.
// Hazards a level places without listing them (the first level's) need no row: a template and
// the generator's entry are enough.
#pragma once

#define CREWGUN_LEVEL_HAZARDS(X)                        \
  X(obstacle_double_pipe, "Obstacle Double Pipe", 0)    \
  X(obstacle_pipe, "Obstacle Pipe", 1)                  \
  X(pipe_obstacle, "PipeObstacle", 3)                   \
  X(spike_obstacle, "SpikesObstacle", 2)                \
  X(spinning_sticks, "Spinning Sticks With Spikes", 4)  \
  X(turn_platform, "", 5)
