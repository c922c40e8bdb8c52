/*
 * Gives each Control enumerator its own name as text, through a switch with no default.
 */
#include "ConversionHost.h"

namespace corvasel {

const char* ControlName(Control control)
{
    switch (control) {
    case Control::Text2: return "Text2";
    case Control::Text3: return "Text3";
    case Control::Text4: return "Text4";
    case Control::Text5: return "Text5";
    case Control::Text9: return "Text9";
    case Control::Label4: return "Label4";
    case Control::Label8: return "Label8";
    case Control::Command1: return "Command1";
    case Control::Command3: return "Command3";
    case Control::Combo1: return "Combo1";
    case Control::Dir1: return "Dir1";
    case Control::File1: return "File1";
    case Control::Frame1: return "Frame1";
    case Control::WebBrowser1: return "WebBrowser1";
    }
    // Only a value outside the enumerators, such as a cast integer, gets here. Without a default,
    // compilers can warn when a new control lacks its case.
    return "?";
}

} // namespace corvasel
