/*
 * Holds one process-wide factory pointer, without ownership, null until install sets it.
 */
#include "LinkFactory.h"

namespace {

LinkFactory* installedFactory = nullptr;

} // namespace

void LinkFactory::install(LinkFactory* factory)
{
    installedFactory = factory;
}

LinkFactory* LinkFactory::installed()
{
    return installedFactory;
}
