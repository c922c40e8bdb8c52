#pragma once

#include <span>

namespace corvasel {

// Form1 as data: every control with its kind, place, text, font, colours and
// starting state, in the order the window creates them, and the Tab order.
// Places and sizes are in twips, from the client area's corner (or the
// frame's, for the controls inside it), as the form was drawn; Twips.h turns
// them into pixels. Behaviour stays in Form1.cpp.
namespace form1 {

enum class Kind {
    Label,         // plain text from the top-left corner
    WrappingLabel, // wraps its text, no taller than it needs
    Picture,       // a picture stretched to its box
    TextBox,
    Button,
    Switch, // the box alone; a label beside it shows the caption
    Frame,
    DriveList,
    FolderList,
    FileList,
    DepthBox, // editable, with the depth choices
    ProgressBar,
    Browser,
    RichTextBox, // hidden carrier of the page template
    TextArea,    // hidden carrier of the page trailer
};

enum class Face {
    Inherited,     // the parent's
    WindowDefault, // set again where a style sheet would hide it
    Chinese12,     // "新細明體" 12 pt or its stand-in
    Chinese8_25,   // "新細明體" 8.25 pt or its stand-in
    Attribution,   // "Monotype Corsiva" 11.25 pt italic or its stand-in
};

struct Twips {
    int left;
    int top;
    int width;
    int height;
};

struct Rgb {
    int red = -1; // -1: the system's colour
    int green = -1;
    int blue = -1;
    constexpr bool given() const { return red >= 0; }
};

enum Flag : unsigned {
    Hidden = 1,
    Locked = 2,
    Disabled = 4,
    RightAligned = 8,
};

struct Control {
    const char* name;
    Kind kind;
    bool inFrame1;    // placed in Frame1, not in the window
    const char* text; // UTF-8; a switch's is its caption for assistive tools
    Twips box;
    Face face = Face::Inherited;
    unsigned flags = 0;
    Rgb textColour = {};
    Rgb background = {};
};

struct Window {
    const char* caption;
    int clientWidth; // twips
    int clientHeight;
    int left; // of the client area, from the screen's corner
    int top;
};

const Window& TheWindow();
std::span<const Control> Controls();
std::span<const char* const> DepthChoices();
// The control of that name, which the form has.
const Control& ControlNamed(const char* name);
// Over the controls that can take the focus; hidden and disabled ones are passed over.
std::span<const char* const> TabOrder();

} // namespace form1

} // namespace corvasel
