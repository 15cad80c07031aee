/*
 * Copies the values of the motion, opacity and volume effects from their XML components into a
 * track item. Each method walks the component's parameter references, skips those that do not
 * resolve, and hands the rest to a reader for the value's type. Motion and opacity pick the target
 * field by ParameterID, while volume goes by position in the list.
 */
#include "PrProjXML/Analysis/TrackItemInfos.h"
#include "PrProjXML/Analysis/prprojXMLAnalysisRefs.h"
#include "PrProjXML/Analysis/prprojXMLEffectParams.h"
#include "PrProjXML/Index/ProjectInfosXML.h"
#include "PrProjXML/XML_Parsing/ComponentParamXMLInfos.h"
#include "PrProjXML/XML_Parsing/FilterComponentXMLInfos.h"

#include <algorithm>

using namespace prprojXMLTools;

namespace {

// The level Premiere shows for a volume whose value cannot be read.
constexpr double kDefaultVolumeLevel = 0.177827939391;

} // namespace

// Parameters may come in any order, since the ParameterID alone picks the field. A field whose
// parameter is missing is not touched here and keeps what the item already held.
void ProjectInfosXML::fillMotionEffectInfos(std::shared_ptr<FilterComponentXMLInfos> component,
                                            std::shared_ptr<TrackItemInfos> item) {
    const qvUtf8String effectName = "Motion Effect";
    for (const auto& ref : component->params) {
        const auto param = prprojXMLAnalysis::validRef(*this, ref, true);
        if (!param)
            continue;
        const qvUtf8String& id = param->ParameterID;
        // Ids are compared as text, and an id outside "1" to "6" is ignored.
        if (id == "1")
            fillPointEffectParamInfosFromComponentParam(effectName, param, item->position);
        else if (id == "2")
            fillDoubleEffectParamInfosFromComponentParam(effectName, param, item->scaleHeight);
        else if (id == "3")
            fillDoubleEffectParamInfosFromComponentParam(effectName, param, item->scaleWidth);
        else if (id == "4")
            fillBoolEffectParamInfosFromComponentParam(effectName, param, item->uniformScale);
        else if (id == "5")
            fillDoubleEffectParamInfosFromComponentParam(effectName, param, item->rotation);
        else if (id == "6")
            fillPointEffectParamInfosFromComponentParam(effectName, param, item->anchorPoint);
    }
}

// Id "1" goes to the opacity and "3" to the blend mode, which is read as an integer; other ids are
// passed over.
void ProjectInfosXML::fillOpacityEffectInfos(std::shared_ptr<FilterComponentXMLInfos> component,
                                             std::shared_ptr<TrackItemInfos> item) {
    for (const auto& ref : component->params) {
        const auto param = prprojXMLAnalysis::validRef(*this, ref, true);
        if (!param)
            continue;
        if (param->ParameterID == "1")
            fillDoubleEffectParamInfosFromComponentParam("Opacity Effect", param, item->opacity);
        else if (param->ParameterID == "3")
            fillIntEffectParamInfosFromComponentParam("Blend Mode Effect", param, item->blendMode);
    }
}

// The first parameter is the bypass switch, the second the level; later ones are not volume values.
void ProjectInfosXML::fillVolumeEffectInfos(std::shared_ptr<FilterComponentXMLInfos> component,
                                            std::shared_ptr<TrackItemInfos> item) {
    const qvUtf8String effectName = "Internal Volume";
    // Caps the walk at two: five parameters give 2, a lone bypass switch gives 1 and so no level,
    // and an empty list gives 0.
    const size_t count = std::min<size_t>(component->params.size(), 2);
    for (size_t position = 0; position < count; ++position) {
        // An unresolved reference still uses up its position, so the level is always taken from
        // the second entry. If the switch is the one missing, the volume counts as not bypassed.
        const auto param = prprojXMLAnalysis::validRef(*this, component->params[position], true);
        if (!param)
            continue;
        if (position == 0) {
            EffectParamInfos<bool> bypassed{false, false};
            fillBoolEffectParamInfosFromComponentParam(effectName, param, bypassed);
            // A switch that is on, or that is animated by keyframes whatever its value, ends the
            // method before any level is stored.
            if (bypassed.hasKeyframes || bypassed.value)
                return;
            continue;
        }
        // Starts from the default so that an entry is stored even if the reader leaves the level
        // unchanged.
        EffectParamInfos<double> level{false, kDefaultVolumeLevel};
        fillDoubleEffectParamInfosFromComponentParam(effectName, param, level);
        // Appended rather than assigned, so a further call for the same item adds its level after
        // the earlier ones.
        item->volume.push_back(level);
    }
}
