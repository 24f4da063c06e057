// The colours-and-font dialog over the windowing layer. It edits a copy of
// one style slot at a time; Apply and OK store into the record and call its
// change callbacks. The default slot's colours carry over to the slots that
// held the same ones.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kovragui.h"
#include "kovraHandles.h"

namespace {

// Indexed by slot number; these names fill the list only when the caller offers no usable slot.
// Slots 20 to 23 are the ones store() treats apart when the default slot changes.
const char* SLOT_NAMES[EDITOR_STYLE_SLOTS] = {
    "Default",  "Comment",   "Comment line", "Comment doc",  "Number",    "Keyword",
    "String",   "Character", "Text 8",       "Preprocessor", "Operator",  "Identifier",
    "Style 12", "Style 13",  "Style 14",     "Style 15",     "Library",   "Style 17",
    "Style 18", "Style 19",  "Line numbers", "Caret line",   "Selection", "White space"};

// The record the open dialog edits. WindowColor_create sets it, WindowColor_show clears it after
// the popup returns, and load() and store() do nothing while it is null. changed becomes 1 on each
// successful store() and is what WindowColor_show returns.
EditorPrefs* editing = nullptr;
int changed = 0;
// The slots the list offers, in its order.
std::vector<int> offeredSlots;

// The low byte is red, the next green, the third blue: 0x3366CC gives "204 102 51". Each part is
// masked to 0..255, so the text is at most "255 255 255", eleven characters, which is the colour
// fields' NC.
std::string rgbText(long color)
{
    char text[32];
    std::snprintf(text, sizeof text, "%ld %ld %ld", color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF);
    return text;
}

// The inverse of rgbText: "204 102 51" gives 0x3366CC. It refuses null text, fewer than three
// integers, or any part outside 0..255, and then leaves *color untouched. Text after the third
// number is ignored.
bool readRgb(const char* text, long* color)
{
    int r, g, b;
    if (text == nullptr || std::sscanf(text, "%d %d %d", &r, &g, &b) != 3 || r < 0 || g < 0 ||
        b < 0 || r > 255 || g > 255 || b > 255) {
        return false;
    }
    *color = r | (g << 8) | (static_cast<long>(b) << 16);
    return true;
}

// The list's VALUE counts from 1, so 1 is subtracted. A value outside the offered items, such as 0
// when nothing is selected, falls back to the first offered slot; this relies on
// WindowColor_create having filled offeredSlots.
int selectedSlot()
{
    const int item = IupGetInt(IupGetHandle(KOV_WindowColor_Slot), "VALUE") - 1;
    return item >= 0 && item < static_cast<int>(offeredSlots.size()) ? offeredSlots[item]
                                                                     : offeredSlots.front();
}

// The sample in the font, size, bold, italic and colours the fields hold,
// before they are applied (it once kept the dialog's own size).
void preview()
{
    // Absent until WindowColor_create has built the dialog, so an early call changes nothing.
    Ihandle* sample = IupGetHandle(KOV_WindowColor_Sample);
    if (sample == nullptr) {
        return;
    }
    const char* font = IupGetAttribute(IupGetHandle(KOV_WindowColor_Font), "VALUE");
    const int size = IupGetInt(IupGetHandle(KOV_WindowColor_Size), "VALUE");
    // Builds an IUP font text of face, styles and size: "Courier", bold on, size 12 gives
    // "Courier, Bold 12". A size outside 6..48 is left out, so the sample falls back to the face's
    // default size.
    std::string spec = std::string(font != nullptr ? font : "") + ",";
    if (std::strcmp(IupGetAttribute(IupGetHandle(KOV_WindowColor_Bold), "VALUE"), "ON") == 0) {
        spec += " Bold";
    }
    if (std::strcmp(IupGetAttribute(IupGetHandle(KOV_WindowColor_Italic), "VALUE"), "ON") == 0) {
        spec += " Italic";
    }
    if (size >= 6 && size <= 48) {
        spec += " " + std::to_string(size);
    }
    IupSetStrAttribute(sample, "FONT", spec.c_str());
    long color = 0;
    // A colour field that does not parse leaves the sample's previous colour in place.
    if (readRgb(IupGetAttribute(IupGetHandle(KOV_WindowColor_Fore), "VALUE"), &color)) {
        IupSetStrAttribute(sample, "FGCOLOR", rgbText(color).c_str());
    }
    if (readRgb(IupGetAttribute(IupGetHandle(KOV_WindowColor_Back), "VALUE"), &color)) {
        IupSetStrAttribute(sample, "BGCOLOR", rgbText(color).c_str());
    }
    IupRefresh(sample);
}

// Shared by the four text fields and both toggles: it updates the sample only and stores nothing.
int onField(Ihandle*)
{
    preview();
    return IUP_DEFAULT;
}

// Fills the fields from the selected slot of the record. fontStyle bit 1 is bold and bit 2 italic.
void load()
{
    if (editing == nullptr) {
        return;
    }
    const EditorStyle& s = editing->styles[selectedSlot()];
    IupSetStrAttribute(IupGetHandle(KOV_WindowColor_Font), "VALUE", s.fontName);
    IupSetInt(IupGetHandle(KOV_WindowColor_Size), "VALUE", s.fontSize);
    IupSetAttribute(IupGetHandle(KOV_WindowColor_Bold), "VALUE", (s.fontStyle & 1) ? "ON" : "OFF");
    IupSetAttribute(IupGetHandle(KOV_WindowColor_Italic), "VALUE",
                    (s.fontStyle & 2) ? "ON" : "OFF");
    IupSetStrAttribute(IupGetHandle(KOV_WindowColor_Fore), "VALUE", rgbText(s.fore).c_str());
    IupSetStrAttribute(IupGetHandle(KOV_WindowColor_Back), "VALUE", rgbText(s.back).c_str());
    preview();
}

// Stores the fields into the selected slot; 0 (nothing stored) for a bad
// size or colour, which the dialog names in its status line.
int store()
{
    if (editing == nullptr) {
        return 0;
    }
    // A copy. The record is written only at the end, so a refused size or colour leaves it as it
    // was, even when the text colour parsed before the background failed.
    EditorStyle s = editing->styles[selectedSlot()];
    Ihandle* status = IupGetHandle(KOV_WindowColor_Status);
    const int size = IupGetInt(IupGetHandle(KOV_WindowColor_Size), "VALUE");
    if (size < 6 || size > 48) {
        IupSetStrAttribute(status, "TITLE", "Size: a number from 6 to 48");
        return 0;
    }
    if (!readRgb(IupGetAttribute(IupGetHandle(KOV_WindowColor_Fore), "VALUE"), &s.fore) ||
        !readRgb(IupGetAttribute(IupGetHandle(KOV_WindowColor_Back), "VALUE"), &s.back)) {
        IupSetStrAttribute(status, "TITLE", "Colours: three numbers 0..255 (red green blue)");
        return 0;
    }
    const char* font = IupGetAttribute(IupGetHandle(KOV_WindowColor_Font), "VALUE");
    // An empty font field keeps the old name. The buffer is zeroed and at most its size less one
    // is copied, so the name stays terminated.
    if (font != nullptr && *font != '\0') {
        std::memset(s.fontName, 0, sizeof s.fontName);
        std::strncpy(s.fontName, font, sizeof s.fontName - 1);
    }
    s.fontSize = size;
    // Only the two low bits are replaced; any other fontStyle bits carry over.
    s.fontStyle = (s.fontStyle & ~3) |
                  (IupGetInt(IupGetHandle(KOV_WindowColor_Bold), "VALUE") ? 1 : 0) |
                  (IupGetInt(IupGetHandle(KOV_WindowColor_Italic), "VALUE") ? 2 : 0);
    // This must run before the copy is stored: old still holds the default slot's previous
    // colours. Were s stored first, old would equal s and nothing would carry over. Example: the
    // old background white, slot 4's white becomes the new background, while a yellow slot 4 keeps
    // its yellow.
    if (selectedSlot() == 0) {
        // The default style's colours are those of every style that showed
        // them: the lexer's styles (and the white space) keep lying on the
        // text's background and in its colour, where a slot that still held
        // the old ones would draw its tokens on strips of the old colours.
        // A slot given colours of its own keeps them.
        const EditorStyle& old = editing->styles[0];
        for (int slot = 1; slot < EDITOR_STYLE_SLOTS; ++slot) {
            // Slots 20 to 22 are skipped whole. Slot 23 takes a new background only, because the
            // next two lines exclude its text colour.
            if (slot >= 20 && slot != 23) {
                continue;  // line numbers, caret line and selection stand out
            }
            EditorStyle& other = editing->styles[slot];
            other.back = other.back == old.back ? s.back : other.back;
            other.fore = other.fore == old.fore && slot != 23 ? s.fore : other.fore;
        }
    }
    editing->styles[selectedSlot()] = s;
    IupSetStrAttribute(status, "TITLE", "");
    changed = 1;
    // onChange runs before onApply, each only when set; load() then shows the fields as now
    // stored.
    if (editing->onChange) {
        editing->onChange(editing);
    }
    if (editing->onApply) {
        editing->onApply(editing);
    }
    load();
    return 1;
}

// IUP calls a list's ACTION with state 1 for the item selected and 0 for the one left, so the
// fields load once per change.
int onSlot(Ihandle*, char*, int, int state)
{
    if (state == 1) {
        load();
    }
    return IUP_DEFAULT;
}

// The dialog stays open whether or not the fields were stored; a refusal shows in the status line.
int onApply(Ihandle*)
{
    store();
    return IUP_DEFAULT;
}

// Only a successful store closes the dialog, so a bad field keeps it open beside its message.
int onOk(Ihandle*)
{
    if (store()) {
        IupHide(IupGetHandle(KOV_WindowColor));
    }
    return IUP_DEFAULT;
}

// Closes without storing; anything already applied stays in the record and changed stays 1.
int onCancel(Ihandle*)
{
    IupHide(IupGetHandle(KOV_WindowColor));
    return IUP_DEFAULT;
}

// Registers the element under its name, the only way the handlers find it later.
Ihandle* named(const char* name, Ihandle* ih)
{
    IupSetHandle(name, ih);
    return ih;
}

Ihandle* field(const char* name, const char* attributes)
{
    Ihandle* text = named(name, IupText(nullptr));
    IupSetAttributes(text, attributes);
    return text;
}

Ihandle* caption(const char* title)
{
    // Wide enough for the longest caption, "Background" (ten characters of
    // a proportional font; SIZE counts quarters of an average character).
    Ihandle* label = IupLabel(title);
    IupSetAttributes(label, "SIZE=60x, ALIGNMENT=ARIGHT");
    return label;
}

}  // namespace

// Destroys any dialog already under this name, so every handle below is registered afresh for the
// new one.
Ihandle* WindowColor_create(EditorPrefs* prefs, const WindowColorSlot* offered, int count)
{
    if (prefs == nullptr) {
        return nullptr;
    }
    if (Ihandle* open = IupGetHandle(KOV_WindowColor)) {
        IupDestroy(open);
    }
    editing = prefs;
    changed = 0;
    offeredSlots.clear();
    std::vector<const char*> names;
    // Entries with a slot outside 0..EDITOR_STYLE_SLOTS-1 are dropped. A null or empty list, or
    // one with no valid entry, offers every slot under SLOT_NAMES.
    for (int i = 0; offered != nullptr && i < count; ++i) {
        if (offered[i].slot >= 0 && offered[i].slot < EDITOR_STYLE_SLOTS) {
            offeredSlots.push_back(offered[i].slot);
            names.push_back(offered[i].name);
        }
    }
    if (offeredSlots.empty()) {
        for (int i = 0; i < EDITOR_STYLE_SLOTS; ++i) {
            offeredSlots.push_back(i);
            names.push_back(SLOT_NAMES[i]);
        }
    }
    Ihandle* slots = named(KOV_WindowColor_Slot, IupList(nullptr));
    IupSetAttributes(slots, "EXPAND=YES, VISIBLELINES=12, SIZE=90x");
    for (size_t i = 0; i < names.size(); ++i) {
        // List items are numbered from 1, matching the subtraction in selectedSlot().
        IupSetStrAttributeId(slots, "", static_cast<int>(i) + 1, names[i]);
    }
    // Selects the first item so the load() at the end fills the fields for it.
    IupSetAttribute(slots, "VALUE", "1");
    IupSetCallback(slots, "ACTION", onSlot);

    Ihandle* bold = named(KOV_WindowColor_Bold, IupToggle("Bold", nullptr));
    Ihandle* italic = named(KOV_WindowColor_Italic, IupToggle("Italic", nullptr));
    Ihandle* sample = named(KOV_WindowColor_Sample, IupLabel("  sin(pi/4) = 0.7071  "));
    IupSetAttributes(sample, "EXPAND=HORIZONTAL, ALIGNMENT=ACENTER, PADDING=4x6");
    Ihandle* form = IupVbox(
        IupHbox(caption("Font"), field(KOV_WindowColor_Font, "SIZE=100x, NC=31"), nullptr),
        IupHbox(caption("Size"), field(KOV_WindowColor_Size, "SIZE=30x, NC=2, MASK=/d+"),
                caption("pt"), nullptr),
        IupHbox(caption(""), bold, italic, nullptr),
        IupHbox(caption("Text"), field(KOV_WindowColor_Fore, "SIZE=70x, NC=11"), nullptr),
        IupHbox(caption("Background"), field(KOV_WindowColor_Back, "SIZE=70x, NC=11"), nullptr),
        sample, nullptr);
    IupSetAttributes(form, "GAP=6, ALIGNMENT=ALEFT");
    for (const char* name :
         {KOV_WindowColor_Font, KOV_WindowColor_Size, KOV_WindowColor_Fore, KOV_WindowColor_Back}) {
        IupSetCallback(IupGetHandle(name), "VALUECHANGED_CB", onField);
    }
    IupSetCallback(bold, "VALUECHANGED_CB", onField);
    IupSetCallback(italic, "VALUECHANGED_CB", onField);
    for (int i = 0; i < IupGetChildCount(form); ++i) {
        IupSetAttributes(IupGetChild(form, i), "GAP=6, ALIGNMENT=ACENTER");
    }

    Ihandle* apply = named(KOV_WindowColor_Apply, IupButton("Apply", nullptr));
    Ihandle* ok = named(KOV_WindowColor_OK, IupButton("OK", nullptr));
    Ihandle* cancel = named(KOV_WindowColor_Cancel, IupButton("Cancel", nullptr));
    for (Ihandle* b : {apply, ok, cancel}) {
        IupSetAttribute(b, "SIZE", "50x");
    }
    IupSetCallback(apply, "ACTION", onApply);
    IupSetCallback(ok, "ACTION", onOk);
    IupSetCallback(cancel, "ACTION", onCancel);
    Ihandle* status = named(KOV_WindowColor_Status, IupLabel(""));
    IupSetAttributes(status, "EXPAND=HORIZONTAL, FGCOLOR=\"200 30 30\"");

    Ihandle* body = IupVbox(IupHbox(slots, form, nullptr), status,
                            IupHbox(IupFill(), apply, ok, cancel, nullptr), nullptr);
    IupSetAttributes(body, "MARGIN=10x10, GAP=10");
    IupSetAttributes(IupGetChild(body, 0), "GAP=12");
    IupSetAttributes(IupGetChild(body, 2), "GAP=8, EXPAND=HORIZONTAL");
    Ihandle* dialog = named(KOV_WindowColor, IupDialog(body));
    // DEFAULTENTER and DEFAULTESC name the OK and Cancel handles registered above, so Enter acts
    // as OK and Esc as Cancel.
    IupSetAttributes(dialog, "TITLE=\"Colors and Font\", RESIZE=NO, MAXBOX=NO, MINBOX=NO, "
                             "DEFAULTENTER=KOV_WindowColor_OK, DEFAULTESC=KOV_WindowColor_Cancel");
    // Must come last: load() reaches every field by its registered handle.
    load();
    return dialog;
}

// IupPopup holds until the dialog is hidden by OK or Cancel. changed is read before the dialog is
// destroyed, and editing is cleared so no later handler writes into prefs. A null prefs yields 0.
int WindowColor_show(EditorPrefs* prefs, const char* parentName, const WindowColorSlot* offered,
                     int count)
{
    Ihandle* dialog = WindowColor_create(prefs, offered, count);
    if (dialog == nullptr) {
        return 0;
    }
    if (parentName != nullptr) {
        IupSetStrAttribute(dialog, "PARENTDIALOG", parentName);
    }
    IupPopup(dialog, IUP_CENTERPARENT, IUP_CENTERPARENT);
    const int result = changed;
    IupDestroy(dialog);
    editing = nullptr;
    return result;
}
