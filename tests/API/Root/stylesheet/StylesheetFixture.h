// The resource test tree grown by the stylesheet, font and typed resource classes, value types and a few GUI
// classes for selectors to name.
#pragma once

#include "API/Root/resources/Font.h"
#include "API/Root/resources/FontParameters.h"
#include "API/Root/stylesheet/RFStylesheet.h"
#include "API/Root/stylesheet/Stylesheet.h"
#include "API/Root/values/Color.h"
#include "API/Root/variant/VariantPropertyAccess.h"
#include "tests/API/Root/resources/ResourceFixture.h"

namespace QENTest {

class StylesheetFixture : public ResourceFixture {
protected:
    void SetUp() override
    {
        ResourceFixture::SetUp();
        m_previousAccess = &QEN::GetVariantAccess();
        Root::VariantPropertyAccess::Install();
        doubleType = Add(root, "double", Enum_APINodeType::E_type, Flag(Root::Enum_APINodeFlags::E_intrinsic));
        stringType = Add(root, "String", Enum_APINodeType::E_type, Flag(Root::Enum_APINodeFlags::E_intrinsic));
        for (const char* name : { "Stylesheet", "Font", "Audio", "Image", "ImageList", "Model", "Raw" })
            Add(rootSpace, name, Enum_APINodeType::E_class, 0, resourceClass);
        Add(rootSpace, "RFStylesheet", Enum_APINodeType::E_class, 0, formatClass);
        for (const char* name : { "ResourceStylesheetRule", "ResourceStylesheetRuleSelectorSet",
                 "ResourceStylesheetRuleSelector", "ResourceStylesheetRuleDeclaration", "FontParameters", "Color" })
            Add(rootSpace, name, Enum_APINodeType::E_class, Flag(Root::Enum_APINodeFlags::E_struct));
        apiNodeClass = Node("Root.APINode");
        Root::APINode::sType = apiNodeClass;
        apiNodeClass->Set_EqualFunction(&Root::APINode::EqualValues);
        Root::RegisterResourceTypes();
        gui = Add(root, "GUI", Enum_APINodeType::E_namespace);
        control = Add(gui, "Control", Enum_APINodeType::E_class);
        button = Add(gui, "Button", Enum_APINodeType::E_class, 0, control);
        label = Add(gui, "Label", Enum_APINodeType::E_class, 0, control);
        window = Add(gui, "Window", Enum_APINodeType::E_class, 0, control);
    }

    void TearDown() override
    {
        Root::FontParameters::ManagedFonts.clear();
        Root::APINode::sType.reset();
        QEN::SetVariantAccess(m_previousAccess);
        ResourceFixture::TearDown();
    }

    static uint32_t Flag(Root::Enum_APINodeFlags flag) { return uint32_t(flag); }

    // A stylesheet format with no resource, filled from CSS text.
    static StrongPtr<Root::RFStylesheet> Parsed(const String& css)
    {
        StrongPtr<Root::RFStylesheet> format = Root::RFStylesheet::Func__New();
        format->ImportText(css);
        return format;
    }

    StrongPtr<APINode> doubleType, stringType, apiNodeClass, gui, control, button, label, window;

private:
    const QEN::VariantAccess* m_previousAccess = nullptr;
};

} // namespace QENTest
