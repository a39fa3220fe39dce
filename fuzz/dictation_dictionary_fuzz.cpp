// dictation_dictionary.json as the dictionary loads it, then the prompt
// terms and one substitution through the matcher built from its rows.
#include "data/dictation_dictionary.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& rig = orvane::fuzz::rig();
    const std::string path = rig.put("dictation_dictionary.json", orvane::fuzz::bytes_of(data, size));
    orvane::DictationDictionary dictionary(path);
    (void)dictionary.all();
    (void)dictionary.prompt_terms();
    (void)dictionary.apply("send the ASAP note to my team lead, btw at 5 pm");
    return 0;
}
