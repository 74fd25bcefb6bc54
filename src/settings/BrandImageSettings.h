/*
 * Declares the two brand image facts as constant properties.
 */
#pragma once

// User-selected brand images.
//
// Threading: GUI thread only.

#include "SettingsGroup.h"

class BrandImageSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact* userBrandImageIndoor READ userBrandImageIndoor CONSTANT)
    Q_PROPERTY(Fact* userBrandImageOutdoor READ userBrandImageOutdoor CONSTANT)

public:
    explicit BrandImageSettings(QObject* parent = nullptr);

    static constexpr const char* groupName = "BrandImage";
    // Differs from groupName, so the two constants must keep their order in the base constructor
    // call; swapping them would compile.
    static constexpr const char* groupSection = "Branding";

    Fact* userBrandImageIndoor();
    Fact* userBrandImageOutdoor();

private:
    SettingsFact* _userBrandImageIndoor = nullptr;
    SettingsFact* _userBrandImageOutdoor = nullptr;
};
