#include "tools/siminstall/Transmitters.h"

// The node alone for now: no transmitter serves pictures yet.
bool StartTransmitters(const Json::Value& scenario, std::string* error) {
    (void)scenario;
    (void)error;
    return true;
}

void StopTransmitters() {}
