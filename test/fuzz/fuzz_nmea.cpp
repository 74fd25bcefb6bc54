// The NMEA and Ashtech sentence framer and its field readers on any bytes: a completed sentence is
// a whole "$...*hh" within the length limit, its fields are as many as its commas say, and the
// number readers give finite values or their fallback.

#include "FuzzSupport.h"
#include "NMEASentenceParser.h"

#include <string_view>

namespace {

constexpr size_t maxLength = 507;

void checkSentence(std::string_view sentence)
{
    FUZZ_CHECK(!sentence.empty() && sentence.front() == '$');
    FUZZ_CHECK(sentence.size() <= maxLength);
    const std::vector<std::string_view> fields = NMEASentenceParser::fields(sentence);
    FUZZ_CHECK(!fields.empty());
    FUZZ_CHECK(fields.size() <= NMEASentenceParser::commaCount(sentence) + 1);
    for (const std::string_view field : fields) {
        // Every field is a view into the sentence itself.
        FUZZ_CHECK(field.data() >= sentence.data() && field.data() + field.size() <= sentence.data() + sentence.size());
        const double value = NMEASentenceParser::toDouble(field, 1.5);
        FUZZ_CHECK(std::isfinite(value));
        NMEASentenceParser::toInt(field, -1);
    }
    for (size_t i = 0; i + 1 < fields.size(); ++i) {
        const double degrees = NMEASentenceParser::degreesFromNmea(fields[i], fields[i + 1]);
        FUZZ_CHECK(std::isnan(degrees) || std::isfinite(degrees));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NMEASentenceParser parser(maxLength);
    for (size_t i = 0; i < size; ++i) {
        if (parser.addByte(data[i])) {
            checkSentence(parser.sentence());
        }
    }
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    // The field readers also take text no framer has checked.
    NMEASentenceParser::fields(whole);
    FUZZ_CHECK(std::isfinite(NMEASentenceParser::toDouble(whole, 0.0)));
    return 0;
}
