#include "exporter/gifloader.h"

#include "exporter/gif.h"

#include <dlfcn.h>

#include <string>

namespace exporter {

namespace {

// The functions, or why they could not be had.
struct Loaded
{
    GifLibraries Functions;
    std::string Problem; // empty: every function was found
};

// Opens Soname and sets each function of the list to its address; returns the problem, in
// English, or an empty string.
template<class Resolve>
std::string openLibrary(const char *Soname, Resolve &&Each)
{
    // Never closed: the functions are used until the process ends.
    void *Library = dlopen(Soname, RTLD_NOW | RTLD_LOCAL);
    const auto problem = [Soname] {
        const char *Reason = dlerror();
        return std::string("cannot load ") + Soname + " for GIF export: " + (Reason ? Reason : "unknown reason");
    };
    if (!Library)
        return problem();
    return Each(Library) ? std::string() : problem();
}

Loaded load()
{
    Loaded Out;
    GifLibraries &F = Out.Functions;
    // dlsym's void * is a function's address here, as POSIX requires of it.
#define TALIWOR_GIF_RESOLVE(Name)                                                                  \
    if (!(F.Name = reinterpret_cast<decltype(F.Name)>(dlsym(Library, #Name))))                     \
        return false;
    Out.Problem = openLibrary(TALIWOR_GIFLIB_SONAME, [&](void *Library) {
        TALIWOR_GIFLIB_FUNCTIONS(TALIWOR_GIF_RESOLVE)
        return true;
    });
    if (Out.Problem.empty())
        Out.Problem = openLibrary(TALIWOR_IMAGEQUANT_SONAME, [&](void *Library) {
            TALIWOR_IMAGEQUANT_FUNCTIONS(TALIWOR_GIF_RESOLVE)
            return true;
        });
#undef TALIWOR_GIF_RESOLVE
    return Out;
}

} // namespace

const GifLibraries &gifLibraries()
{
    static const Loaded Libraries = load();
    if (!Libraries.Problem.empty())
        throw EGifError(Libraries.Problem);
    return Libraries.Functions;
}

} // namespace exporter
