// The matrix products of the layers, through OpenBLAS loaded at run time.
//
// OpenBLAS starts its threads, and maps a buffer of its own for each, as
// soon as it is loaded, before any caller could ask for fewer: linked to
// the module it held 0.8-1 GB of address space through idle threads on an
// eight-core machine. So it is loaded on first need, with
// OPENBLAS_NUM_THREADS=1 in the environment unless the user set a thread
// count (OPENBLAS_NUM_THREADS, GOTO_NUM_THREADS, OMP_NUM_THREADS), which is
// then honoured.
//
// OpenBLAS also retries a buffer it cannot map for ever: under a limit on
// the address space (ulimit -v) a product would hang the process instead
// of failing. blasReady tests that the buffers can be had before an
// operation reaches a product.
#pragma once

#include <cstddef>

namespace nrv {

// Bytes OpenBLAS (0.3.x, x86-64) maps for each thread's buffer.
constexpr size_t BLAS_BUFFER_BYTES = size_t(32) << 22;

// True when the products can run: OpenBLAS is loaded and the address space
// holds its buffers (once the calling thread's buffer is held, as it is
// after the first product, a single thread needs nothing more). False,
// with the reason in words, when not.
bool blasReady(const char** reason);

// C = alpha op(A) op(B) + beta C, row-major; the arguments of cblas_sgemm
// with the transpositions as booleans. Called only after blasReady.
void sgemm(bool transA, bool transB, int m, int n, int k, float alpha, const float* a, int lda,
           const float* b, int ldb, float beta, float* c, int ldc);

// The thread count OpenBLAS runs with (0 before it is loaded).
int blasThreads();

}  // namespace nrv
