// The engine's own reader as the judge of a device file in the document
// tests: what it accepts, what it logs and what it made of the layers and
// the numeric settings.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ElecDevice.h"
#include "docTestSupport.h"
#include "ekExcitation.h"
#include "ekInput.h"
#include "ekLayer.h"
#include "ekSimulator.h"
#include "kovbase.h"
#include "nucore.h"

// The engine's answer to one device file: loaded or not, and every line it
// logged.
struct EngineAnswer {
    bool loaded = false;
    std::string log;
    int meshPoints = 0;               // of the first layer, after a load
    int devicePoints = 0;             // Numeric.Points as the run takes it
    nuParam param;                    // the numeric settings after the load
    std::vector<double> thicknesses;  // of the layers from the anode on (um)
    double temperature = 0.0;         // K
};

// Loads a device file of the body given (after the first line) in the
// engine's reader.
inline EngineAnswer engineLoads(const TempFolder& folder, const std::string& body)
{
    static int count = 0;
    const std::string path = folder.file("probe" + std::to_string(++count) + ".kovra");
    const std::string logPath = path + ".log";
    {
        std::ofstream out(path);
        out << "# Kovra <SL>\n" << body;
    }
    nuSigma sigma;
    sigma.reset();
    sigma.setOutputType(nuSigma::OUTPUT_LOGFILE);
    kov_copyW(sigma.logFilename, nuSigma::PATH_SIZE, kov_toWide(logPath).c_str());
    nuParam param;
    param.reset();
    auto device = std::make_unique<ElecDevice>(&sigma, &param);
    auto simulator = std::make_unique<ekSimulator>(&sigma, &param);
    auto excitation = std::make_unique<ekExcitation>(&sigma);
    excitation->reset();
    ekInput input;
    int line = -1;
    EngineAnswer answer;
    answer.loaded = input.load(kov_toWide(path).c_str(), simulator.get(), device.get(),
                               excitation.get(), &sigma, &param, &line);
    answer.log = readText(logPath) + kov_toUtf8(sigma.message);
    if (answer.loaded && device->getLayerCount() > 0) {
        answer.meshPoints = device->getLayer(0)->getMeshPoints();
    }
    for (int i = 0; answer.loaded && i < device->getLayerCount(); ++i) {
        answer.thicknesses.push_back(device->getLayer(i)->getThickness());
    }
    answer.temperature = device->getT();
    answer.devicePoints = param.points;
    answer.param = param;
    return answer;
}
