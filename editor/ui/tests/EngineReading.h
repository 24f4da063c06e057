// What the engine makes of a device file: the file read by the engine's own
// reader and written back by its writer, which spells every value in one
// way (a donor trap "Donor", a sweep "Sweep", a switch "Yes"). Two files
// the engine reads alike give the same text, whatever words they spell
// their values with.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ElecDevice.h"
#include "ekExcitation.h"
#include "ekInput.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"

struct EngineReading {
    bool loaded = false;
    std::string text;     // the writer's text of what was read
    std::string refusal;  // why the reader refused the file
};

inline EngineReading engineReading(const std::string& path)
{
    nuSigma sigma;
    sigma.reset();
    sigma.setOutputType(0);
    sigma.nowarn = true;
    nuParam param;
    param.reset();
    auto device = std::make_unique<ElecDevice>(&sigma, &param);
    auto simulator = std::make_unique<ekSimulator>(&sigma, &param);
    auto excitation = std::make_unique<ekExcitation>(&sigma);
    excitation->reset();
    ekInput input;
    int line = -1;
    EngineReading reading;
    reading.loaded = input.load(kov_toWide(path).c_str(), simulator.get(), device.get(),
                                excitation.get(), &sigma, &param, &line);
    if (!reading.loaded) {
        reading.refusal = kov_toUtf8(sigma.message);
        return reading;
    }
    char* buffer = nullptr;
    size_t size = 0;
    FILE* stream = open_memstream(&buffer, &size);
    ekInput writer;
    const bool written =
        writer.save(stream, simulator.get(), device.get(), excitation.get(), &sigma, &param);
    std::fclose(stream);
    reading.text = written ? std::string(buffer, size) : "(not written)";
    std::free(buffer);
    return reading;
}
