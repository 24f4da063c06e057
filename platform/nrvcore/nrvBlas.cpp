#include "nrvBlas.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdlib>
#include <initializer_list>

namespace nrv {
namespace {

// The row-major and transposition codes of the CBLAS interface.
enum { ROW_MAJOR = 101, NO_TRANS = 111, TRANS = 112 };

using SgemmFunction = void (*)(int, int, int, int, int, int, float, const float*, int, const float*,
                               int, float, float*, int);
using ThreadsFunction = int (*)();

struct Blas {
    SgemmFunction sgemm = nullptr;
    ThreadsFunction threads = nullptr;
    bool warm = false;  // the calling thread's buffer is held
};

bool threadCountAsked()
{
    for (const char* name : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS"}) {
        if (std::getenv(name) != nullptr) {
            return true;
        }
    }
    return false;
}

// Loads OpenBLAS into blas; false, with dlerror's words in reason, when it
// cannot be loaded (short of address space, it may load on a later try).
bool load(Blas& blas, const char** reason)
{
    // OpenBLAS reads its thread count once, as it loads.
    const bool asked = threadCountAsked();
    if (!asked) {
        setenv("OPENBLAS_NUM_THREADS", "1", 1);
    }
    void* library = dlopen("libopenblas.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!asked) {
        unsetenv("OPENBLAS_NUM_THREADS");  // programs the script starts choose their own
    }
    if (library == nullptr) {
        const char* why = dlerror();
        *reason = why != nullptr ? why : "the matrix library (libopenblas.so.0) cannot be loaded";
        return false;
    }
    blas.sgemm = reinterpret_cast<SgemmFunction>(dlsym(library, "cblas_sgemm"));
    blas.threads = reinterpret_cast<ThreadsFunction>(dlsym(library, "openblas_get_num_threads"));
    using SetThreads = void (*)(int);
    auto setThreads = reinterpret_cast<SetThreads>(dlsym(library, "openblas_set_num_threads"));
    // Loaded before us by the host with its own threads: use one of them.
    if (!asked && setThreads != nullptr) {
        setThreads(1);
    }
    if (blas.sgemm == nullptr) {
        *reason = "the matrix library (libopenblas.so.0) has no cblas_sgemm";
        return false;
    }
    return true;
}

Blas& blas()
{
    static Blas loaded;
    return loaded;
}

// Whether bytes more of address space can be mapped now (nothing is
// touched: the mapping is given back at once).
bool addressSpaceFor(size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        return false;
    }
    munmap(p, bytes);
    return true;
}

}  // namespace

int blasThreads()
{
    const Blas& b = blas();
    return b.threads != nullptr ? b.threads() : (b.sgemm != nullptr ? 1 : 0);
}

bool blasReady(const char** reason)
{
    Blas& b = blas();
    if (b.sgemm == nullptr && !load(b, reason)) {
        return false;
    }
    const int threads = blasThreads() > 0 ? blasThreads() : 1;
    // One thread reuses the buffer it holds; more threads map theirs on
    // the first product that engages them, so their room is tested every
    // time.
    const int needed = b.warm ? threads - 1 : threads;
    if (needed > 0 && !addressSpaceFor(size_t(needed) * BLAS_BUFFER_BYTES)) {
        *reason = "the matrix products' buffers do not fit the address space";
        return false;
    }
    if (!b.warm) {
        // A product large enough for OpenBLAS's buffered path (small ones
        // bypass it) takes the calling thread's buffer now, while the room
        // for it is known.
        constexpr int SIZE = 256;
        static float a[SIZE * SIZE], c[SIZE * SIZE];
        b.sgemm(ROW_MAJOR, NO_TRANS, NO_TRANS, SIZE, SIZE, SIZE, 1.f, a, SIZE, a, SIZE, 0.f, c,
                SIZE);
        b.warm = true;
    }
    return true;
}

void sgemm(bool transA, bool transB, int m, int n, int k, float alpha, const float* a, int lda,
           const float* b, int ldb, float beta, float* c, int ldc)
{
    blas().sgemm(ROW_MAJOR, transA ? TRANS : NO_TRANS, transB ? TRANS : NO_TRANS, m, n, k, alpha, a,
                 lda, b, ldb, beta, c, ldc);
}

}  // namespace nrv
