/*
 * Reads single fields out of a reply value and makes the plain labels the app screen's parts
 * share. Each reader gives none, rather than failing, when the field is absent or of the wrong
 * kind.
 */
#include "src/UI/App/AppDetailKit.h"

#include "platform/ui/Label.h"
#include "src/Core/Net/ManagerHttpBase.h"

namespace marlevo {

std::optional<std::string> AppDetailKit::shownField(const platform::Value& reply, const char* key) {
    const platform::Value* field = reply.find(key);
    // Arrays, objects, booleans and null all fall here, so a caller that checks the result keeps
    // whatever it showed before.
    if (field == nullptr || !(field->isString() || field->isInteger() || field->isReal())) {
        return std::nullopt;
    }
    return ManagerHttpBase::replyText(*field);
}

std::optional<std::string> AppDetailKit::textField(const platform::Value& reply, const char* key) {
    const platform::Value* field = reply.find(key);
    // A field that is present but not text gives a null pointer here, the same as a missing one.
    const std::string* text = field == nullptr ? nullptr : field->asString();
    return text == nullptr ? std::nullopt : std::optional<std::string>(*text);
}

std::shared_ptr<platform::Label> AppDetailKit::label(platform::Rect frame, platform::Font font,
                                                     std::optional<platform::Color> color) {
    auto made = platform::View::make<platform::Label>(frame);
    made->setFont(font);
    if (color) {
        made->setTextColor(*color);
    }
    made->setBackgroundColor(std::nullopt);
    return made;
}

}  // namespace marlevo
