/*
 * Stores the Fact pointer, label and advanced flag that the const getters return.
 */
#include "MixerConfigParameter.h"

#include "Fact.h"

namespace Mixer {

ConfigParameter::ConfigParameter(QObject* parent, Fact* fact, const QString& label, bool advanced)
    : QObject(parent)
    , _fact(fact)
    , _label(label)
    , _advanced(advanced)
{
}

} // namespace Mixer
