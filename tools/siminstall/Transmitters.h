#pragma once
// The simulated installation's transmitters and the node's logo server.
#include <string>
#include <json/json.h>

// Starts the scenario's transmitters (each an HTTP server on port 80 of its own address) and the logo server; false with a message on failure.
bool StartTransmitters(const Json::Value& scenario, std::string* error);
void StopTransmitters();
