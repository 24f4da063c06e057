// What the library's tests share: the library opened for a test's scope,
// and a tensor made from a list of values.
#pragma once

#include <vector>

#include "nrvcore.h"

namespace nrvtest {

// nrv_open for the test's scope; nrv_close at its end, whatever it asserted.
struct Library {
    Library() { nrv_open(); }
    ~Library() { nrv_close(); }
};

// A one-dimensional tensor holding values, in order.
inline nrv_tensor* fromValues(const std::vector<float>& values)
{
    nrv_tensor* t = nrv_tensor_create(int(values.size()), NRV_TENSOR_ZERO, "v", nullptr);
    for (size_t i = 0; i < values.size(); ++i) {
        t->data[i] = values[i];
    }
    return t;
}

}  // namespace nrvtest
