// What reading the content costs from the folder (content/) and from the build's content.pack,
// each benchmark once per source (/0 the folder, /1 the pack):
//   BM_OpenPack             opening the pack: reading it whole and checking its index and every
//                           file's checksum (the folder has no such step).
//   BM_ReadEveryFile        every file read through the source (the walk lists every folder).
//   BM_LoadLevelOne         a fresh Content checks level 1's template: reading and parsing it and
//                           every template it includes, and building it in a scratch world.
//   BM_PrepareEveryScene    a fresh Content reads the project file and prepares every scene of
//                           the build order, as the scene loader does before a build.
// A fresh Content each iteration, so no parsed file is cached between them. The two sources
// differ only in the reads: the rest of the load is the same work.
#include "engine/content/content.h"
#include "engine/content/folder_source.h"
#include "engine/content/pack_source.h"
#include "engine/core/log.h"
#include "engine/host/runtime.h"
#include "game/game_hooks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

struct Sources {
  eng::Log log{false};
  eng::Registry registry{log};
  std::shared_ptr<const eng::ContentSource> folder = std::make_shared<eng::FolderSource>(CREWGUN_CONTENT_DIR);
  std::shared_ptr<const eng::ContentSource> pack;

  Sources() {
    eng::register_engine_types(registry);
    crewgun::game_hooks().register_types(registry);
    auto opened = eng::PackSource::open(CREWGUN_CONTENT_PACK);
    if (opened) pack = std::move(*opened);
    else std::fprintf(stderr, "bench_content: %s\n", opened.error().c_str());
  }
  /// The source of a benchmark's argument; nullptr (and the benchmark skipped) without a pack.
  const std::shared_ptr<const eng::ContentSource>& of(benchmark::State& state) {
    const auto& s = state.range(0) == 0 ? folder : pack;
    if (!s) state.SkipWithError("no content.pack (build the crewgun_content_pack target)");
    state.SetLabel(state.range(0) == 0 ? "folder" : "pack");
    return s;
  }
};

Sources& sources() {
  static Sources s;
  return s;
}

std::size_t read_all(const eng::ContentSource& src, const std::string& dir, std::size_t& bytes) {
  eng::ContentError e;
  std::size_t files = 0;
  auto entries = src.list(dir, e);
  if (!entries) return 0;
  for (const eng::ContentEntry& entry : *entries) {
    const std::string path = dir.empty() ? entry.name : dir + "/" + entry.name;
    if (entry.kind == eng::ContentKind::folder) {
      files += read_all(src, path, bytes);
    } else if (auto b = src.read(path, e)) {
      bytes += b->size();
      ++files;
    }
  }
  return files;
}

void BM_OpenPack(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto pack = eng::PackSource::open(CREWGUN_CONTENT_PACK);
    if (!pack) {
      state.SkipWithError(pack.error().c_str());
      break;
    }
    bytes = std::filesystem::file_size(CREWGUN_CONTENT_PACK);
    benchmark::DoNotOptimize(pack);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_OpenPack)->Unit(benchmark::kMillisecond);

void BM_ReadEveryFile(benchmark::State& state) {
  const auto& src = sources().of(state);
  if (!src) return;
  std::size_t files = 0, bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    files = read_all(*src, "", bytes);
  }
  state.counters["files"] = double(files);
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_ReadEveryFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_LoadLevelOne(benchmark::State& state) {
  const auto& src = sources().of(state);
  if (!src) return;
  for (auto _ : state) {
    eng::Content content(src, sources().registry, sources().log);
    if (!content.load_project() || !content.check_template("_levels/level_1").empty()) {
      state.SkipWithError("level 1 does not load");
      break;
    }
  }
}
BENCHMARK(BM_LoadLevelOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PrepareEveryScene(benchmark::State& state) {
  const auto& src = sources().of(state);
  if (!src) return;
  std::size_t scenes = 0;
  for (auto _ : state) {
    eng::Content content(src, sources().registry, sources().log);
    if (!content.load_project()) {
      state.SkipWithError("project.json does not load");
      break;
    }
    scenes = 0;
    for (const std::string& name : content.build_order())
      if (content.prepare(name)) ++scenes;
  }
  state.counters["scenes"] = double(scenes);
}
BENCHMARK(BM_PrepareEveryScene)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
