// A walk over every record of a device, in the order the variables dialog
// re-applies a changed variable: the device's own records, the anode's, the
// cathode's, the Voltage, Light, Numeric and Command records, then each
// layer's in stack order.
#pragma once

#include "device.h"

template <typename F>
void Device_forEachRecord(Device* device, F visit)
{
    auto list = [&](ParamRecord* const* records, int count) {
        for (int i = 0; i < count; ++i) {
            if (records[i] != nullptr) {
                visit(records[i]);
            }
        }
    };
    list(device->records, device->recordCount);
    list(device->anode->records, device->anode->count);
    list(device->cathode->records, device->cathode->count);
    for (ParamSection* section :
         {device->voltage, device->light, device->numeric, device->command}) {
        list(section->records, section->count);
    }
    for (int i = 0; i < device->layerCount; ++i) {
        list(device->layers[i]->records, device->layers[i]->count);
    }
}
