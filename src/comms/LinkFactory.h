#pragma once

// Makes configurations and links of kinds the built-in transports do not cover: the in-process
// test link, or a transport an embedding brings along. An installed factory is asked before the
// built-in kinds; a null answer falls back to them.
//
// Threading: GUI thread only.

#include "LinkConfiguration.h"

class LinkFactory
{
public:
    virtual ~LinkFactory() = default;

    virtual LinkConfiguration* createConfiguration(int type, const QString& name) = 0;
    virtual LinkConfiguration* duplicateConfiguration(const LinkConfiguration& source) = 0;
    virtual SharedLinkInterfacePtr createLink(const SharedLinkConfigurationPtr& config) = 0;

    // Null removes it. The caller keeps ownership.
    static void install(LinkFactory* factory);
    static LinkFactory* installed();
};
