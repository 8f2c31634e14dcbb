#include "sound/sasami.h"

std::vector<std::string>* sasamiCallLog = nullptr;

namespace {
void Log(const std::string& line) {
  if (sasamiCallLog) sasamiCallLog->push_back(line);
}
}  // namespace

void SASAMI_SET_MODELV(uint32_t model) { Log("SET_MODELV " + std::to_string(model)); }
void SASAMI_OPEN(uint32_t device, uint32_t param) {
  Log("OPEN " + std::to_string(device) + " " + std::to_string(param));
}
void SASAMI_INTERVAL(uint32_t interval) { Log("INTERVAL " + std::to_string(interval)); }
void SASAMI_SET_FREE(uint32_t a, uint32_t b) {
  Log("SET_FREE " + std::to_string(a) + " " + std::to_string(b));
}
void SASAMI_SET(uint32_t module) { Log("SET " + std::to_string(static_cast<int32_t>(module))); }
void SASAMI_PLAY(const char* path, uint32_t, uint32_t) { Log(std::string("PLAY ") + path); }
void SASAMI_STOP() { Log("STOP"); }
void SASAMI_FADE(uint32_t on) { Log("FADE " + std::to_string(on)); }
void SASAMI_CLOSE() { Log("CLOSE"); }
