#pragma once

// Reads bytes as any XML reader would: libxml2's parser with no recovery, no network and nothing
// loaded from outside the document, so a document that is not well-formed XML 1.0 is refused.
// A test program that includes this links libxml-2.0 (PkgConfig::XML2).

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

struct StrictXml {
    bool wellFormed = false;
    // libxml2's message when it refused the document.
    std::string error;
    // Every <key> and <string> element as (element name, text), in document order.
    std::vector<std::pair<std::string, std::string>> texts;
};

namespace strictxml {

inline void collectTexts(xmlNode* node, std::vector<std::pair<std::string, std::string>>& texts) {
    for (; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) {
            continue;
        }
        const std::string name = reinterpret_cast<const char*>(node->name);
        if (name == "key" || name == "string") {
            xmlChar* content = xmlNodeGetContent(node);
            texts.emplace_back(name, content ? reinterpret_cast<const char*>(content) : "");
            xmlFree(content);
        } else {
            collectTexts(node->children, texts);
        }
    }
}

}  // namespace strictxml

inline StrictXml readStrictXml(std::string_view bytes) {
    StrictXml result;
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(xmlNewParserCtxt(), xmlFreeParserCtxt);
    if (!context) {
        result.error = "libxml2 could not make a parser";
        return result;
    }
    xmlDoc* document =
        xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), "stored.plist",
                          nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr) {
        const xmlError* error = xmlCtxtGetLastError(context.get());
        result.error = error && error->message ? error->message : "refused";
        return result;
    }
    result.wellFormed = true;
    strictxml::collectTexts(xmlDocGetRootElement(document), result.texts);
    xmlFreeDoc(document);
    return result;
}

}  // namespace testsupport
