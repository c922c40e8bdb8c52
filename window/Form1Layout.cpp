#include "Form1Layout.h"

#include "conversion/rules/DepthLimit.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace corvasel {

namespace form1 {

namespace {

constexpr Rgb Black{0, 0, 0};
constexpr Rgb Yellow{255, 255, 0};
constexpr Rgb Blue{0, 0, 255};
constexpr Rgb Red{255, 0, 0};

// The client area is 10830 by 8700 twips, a twip being 1/1440 inch, followed by the window's
// offset on the screen. The controls have to fit inside it: the right column's picture ends at
// 5280 + 5520 = 10800 and the bottom row at 8400 + 255 = 8655, which leaves 30 and 45 twips. Form1
// fixes the window's size, so a control placed beyond these edges could not be reached by
// resizing.
constexpr Window Form1Window{"Corvasel", 10830, 8700, 1140, 615};

// clang-format off
constexpr Control Form1Controls[] = {
    // Left column.
    {"Image9",       Kind::Picture,       false, "",                                   {0, 600, 3690, 7755}},
    {"Label1",       Kind::Label,         false, "請選擇要製作Hyperlink的資料夾:",      {240, 240, 3495, 255},   Face::Chinese12},
    {"Drive1",       Kind::DriveList,     false, "",                                   {120, 720, 3375, 300}},
    {"Dir1",         Kind::FolderList,    false, "",                                   {120, 1200, 3375, 3450}},
    {"File1",        Kind::FileList,      false, "",                                   {120, 4800, 3375, 3330}},
    // Middle column.
    {"Label10",      Kind::Label,         false, "您的存檔路徑:",                        {3720, 960, 1575, 255}},
    {"Text9",        Kind::TextBox,       false, "",                                   {3720, 1200, 1575, 375},  Face::Inherited, Locked, Yellow, Black},
    {"Label17",      Kind::Label,         false, "要處理的Folder層數:",                  {3720, 1800, 1575, 255},  Face::Chinese8_25},
    {"Combo1",       Kind::DepthBox,      false, UnlimitedDepthText.data(), {3720, 2040, 1575, 300}},
    {"Label4",       Kind::WrappingLabel, false, "請選擇要轉成HTML List的資料夾.............", {3720, 2520, 1695, 375}, Face::Inherited, 0, Blue},
    {"Text3",        Kind::TextBox,       false, "資料處理中,請稍候",                    {3720, 2520, 1575, 375},  Face::Inherited, Hidden | Locked},
    {"Text4",        Kind::TextBox,       false, "轉換中的檔案名稱",                     {3720, 3120, 1575, 375},  Face::Inherited, Locked},
    {"Command1",     Kind::Button,        false, "轉換--->",                           {4080, 3720, 855, 855}},
    {"Label5",       Kind::Label,         false, "File Filter:",                       {3720, 6480, 1575, 255}},
    {"Text5",        Kind::TextBox,       false, "*.*",                                {3720, 6720, 1575, 375}},
    {"Command3",     Kind::Button,        false, "重新轉換",                            {4080, 7200, 855, 375},   Face::Inherited, Disabled},
    {"Command2",     Kind::Button,        false, "結束",                               {4080, 7800, 855, 375}},
    // The attribute frame; its switches show their captions through the labels beside them.
    {"Frame1",       Kind::Frame,         false, "屬性設定",                            {3720, 4800, 1575, 1575}, Face::WindowDefault},
    {"Check1",       Kind::Switch,        true,  "顯示系統檔",                          {120, 240, 135, 255}},
    {"Label11",      Kind::Label,         true,  "顯示系統檔",                          {360, 285, 1095, 255},    Face::Chinese8_25},
    {"Check2",       Kind::Switch,        true,  "顯示唯讀檔",                          {120, 480, 135, 255}},
    {"Label12",      Kind::Label,         true,  "顯示唯讀檔",                          {360, 540, 1095, 255},    Face::Chinese8_25},
    {"Check3",       Kind::Switch,        true,  "顯示保護檔",                          {120, 720, 135, 255}},
    {"Label16",      Kind::Label,         true,  "顯示保護檔",                          {360, 780, 1095, 255},    Face::Chinese8_25},
    {"Check4",       Kind::Switch,        true,  "顯示隱藏檔",                          {120, 960, 135, 255}},
    {"Label14",      Kind::Label,         true,  "顯示隱藏檔",                          {360, 1020, 1095, 255},   Face::Chinese8_25},
    {"Check5",       Kind::Switch,        true,  "轉相對路徑",                          {120, 1200, 135, 255},    Face::Inherited, 0, Red},
    {"Label15",      Kind::Label,         true,  "轉相對路徑",                          {360, 1260, 1095, 255},   Face::Chinese8_25, 0, Red},
    // Far below the frame's edge, so it never shows.
    {"Label13",      Kind::Label,         true,  "顯示保護檔",                          {360, 78590, 1095, 135},  Face::WindowDefault, Hidden},
    // Right column.
    {"Image10",      Kind::Picture,       false, "",                                   {5280, 600, 5520, 7800}},
    {"Label2",       Kind::Label,         false, "請輸入要儲存的檔名(不用輸入副檔名):",   {5400, 240, 5175, 255},   Face::Chinese12},
    {"Text2",        Kind::TextBox,       false, "",                                   {5400, 720, 5175, 375}},
    {"Label3",       Kind::Label,         false, "網頁預覽:",                           {5760, 1200, 1095, 255}},
    {"WebBrowser1",  Kind::Browser,       false, "",                                   {5400, 1560, 5295, 6615}, Face::Inherited, Hidden},
    // Bottom row; "100" in Label8 meets the "%" beside it.
    {"Label7",       Kind::Label,         false, "目前進度:",                           {120, 8400, 855, 255}},
    {"ProgressBar1", Kind::ProgressBar,   false, "",                                   {960, 8400, 3975, 255}},
    {"Label8",       Kind::Label,         false, "0",                                  {5040, 8400, 255, 255},   Face::Inherited, RightAligned},
    {"Label9",       Kind::Label,         false, "%",                                  {5280, 8400, 135, 255}},
    {"Label6",       Kind::Label,         false, "Corvasel \u2014 a folder tree made one page", {6000, 8400, 4575, 255}, Face::Attribution, RightAligned},
    // Hidden carriers of the page's texts and glyphs.
    {"RichTextBox1", Kind::RichTextBox,   false, "",                                   {3840, 1080, 615, 495},   Face::Inherited, Hidden},
    {"Text10",       Kind::TextArea,      false, "",                                   {4800, 1080, 375, 375},   Face::Inherited, Hidden | Locked},
    {"Image1",       Kind::Picture,       false, "",                                   {6600, 1200, 240, 330},   Face::Inherited, Hidden},
    {"Image2",       Kind::Picture,       false, "",                                   {6840, 1200, 240, 330},   Face::Inherited, Hidden},
    {"Image3",       Kind::Picture,       false, "",                                   {7080, 1200, 240, 330},   Face::Inherited, Hidden},
    {"Image4",       Kind::Picture,       false, "",                                   {7320, 1200, 240, 330},   Face::Inherited, Hidden},
    {"Image5",       Kind::Picture,       false, "",                                   {7560, 1200, 240, 330},   Face::Inherited, Hidden},
    {"Image6",       Kind::Picture,       false, "",                                   {7800, 1200, 240, 330},   Face::Inherited, Hidden},
    {"Image7",       Kind::Picture,       false, "",                                   {8040, 1200, 240, 330},   Face::Inherited, Hidden},
    {"Image8",       Kind::Picture,       false, "",                                   {8280, 1200, 240, 330},   Face::Inherited, Hidden},
};

constexpr const char* Form1DepthChoices[] = {UnlimitedDepthText.data(), "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};

// Names are in the order the Tab key visits them, which differs from the table: Text2 follows
// Command1 although it stands in the right column. Each name must be in the control table, or
// Form1's constructor throws. Hidden controls such as Text3 and WebBrowser1 are listed too; Tab
// passes over them while hidden, and they have their place once shown. Drive1 leads, and Form1
// also gives it the first focus.
constexpr const char* Form1TabOrder[] = {
    "Drive1", "Dir1", "File1", "Command1", "Text2", "Command2", "Command3", "Check1", "Check2", "Check3",
    "Check4", "Check5", "Text3", "Text4", "Text5", "Text9", "Text10", "RichTextBox1", "WebBrowser1", "Combo1",
};
// clang-format on

} // namespace

const Window& TheWindow() { return Form1Window; }

// The span takes its length from the array, so adding a row needs no count to be changed
// elsewhere.
std::span<const Control> Controls() { return Form1Controls; }

// Walks the table from the top and returns the first match, so names have to be unique. The name
// must be a terminated string and not null.
const Control& ControlNamed(const char* name)
{
    // The string_view makes this compare characters; two plain char pointers would be compared by
    // address.
    for (const Control& control : Form1Controls)
        if (std::string_view(control.name) == name)
            return control;
    // An unknown name is a mistake in the program and not in its input, hence logic_error.
    // Form1::control() throws the same text when a widget is not found.
    throw std::logic_error(std::string("the form has no control ") + name);
}

std::span<const char* const> DepthChoices() { return Form1DepthChoices; }

// Form1 links neighbours in this list pair by pair, so 20 names give 19 links.
std::span<const char* const> TabOrder() { return Form1TabOrder; }

} // namespace form1

} // namespace corvasel
