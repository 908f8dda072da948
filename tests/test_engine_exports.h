// The engine's exported functions, for tests that link the engine's sources directly.
#pragma once

#include "engine_api.h"

extern "C" {
void start_engine(ProfileRecord* records);
void stop_engine();
void update_eq(ProfileRecord* records);
int get_run();
void set_run(const char* command_line);
int list_outputs(OutputRecord* outputs, int capacity);
void watch_outputs(outputs_changed_fn changed, void* context);
}
