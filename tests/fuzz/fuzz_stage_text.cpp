// The stage text compiler over any text: refused with a line and column, never
// a crash; and what it accepts is stable: compile, decompile, compile again
// gives the same stage file, and the second text is the first one again.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "play/stage.h"
#include "stage/stage_file_format.h"
#include "stage/stage_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto first = std::make_unique<Stage>();
  std::string error;
  if (!CompileStageText(text, *first, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  const std::string decompiled = DecompileStage(*first);
  auto second = std::make_unique<Stage>();
  if (!CompileStageText(decompiled, *second, &error)) std::abort();
  if (WriteStageFile(*first) != WriteStageFile(*second)) std::abort();
  if (DecompileStage(*second) != decompiled) std::abort();
  return 0;
}
