/*
 * Picks where the definition is read from, given which copies exist. A file is used only while
 * under construction or, beside a resource, for a patch stub. A patch stub never uses a resource
 * alone.
 */
#include "definition/definition_source.h"

namespace definition {

DefinitionSource ChooseDefinitionSource(const DefinitionSourceFacts& f) {
    const bool underConstruction = f.flagFileExists || f.builderPresent;
    if (f.fileExists && f.resourceExists) {
        if (underConstruction || f.patchStub) return DefinitionSource::File;
        return DefinitionSource::Resource;
    }
    if (f.fileExists) return underConstruction ? DefinitionSource::File : DefinitionSource::None;
    if (f.resourceExists) return f.patchStub ? DefinitionSource::None : DefinitionSource::Resource;
    return DefinitionSource::None;
}

}  // namespace definition
