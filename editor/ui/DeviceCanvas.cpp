/*
 * Draws the device as a vertical stack (anode, layers, cathode) on an IUP canvas, and turns
 * presses, drags and keys on it into selection, dialogs, layer moves and new thicknesses. Each
 * draw stores every rectangle in its contact or layer (canvasRect), and the handlers rebuild the
 * layout from those with lastLayout, so hit tests follow what was last drawn. Drag state lives in
 * the current document's canvasState array. A press on the selected layer arms a move or a border
 * drag with a marker rectangle; motion shifts the marker and redraws; the release then moves the
 * layer one step at a time or writes a new thickness. The button, motion and key handlers ignore
 * input while Dialog_isShown reports an open dialog.
 */
#include "DeviceCanvas.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "App.h"
#include "CanvasGeometry.h"
#include "CanvasState.h"
#include "FileNames.h"
#include "WindowMain.h"
#include "device.h"
#include "document.h"
#include "kovbase.h"
#include "libkovra.h"
#include "settings.h"
#include "kovraHandles.h"

namespace {

constexpr const char* CANVAS = KOV_DeviceCanvas;
constexpr const char* SELECTION_COLOUR = "200 50 100";
constexpr const char* PLAIN_FILL = "240 245 250";
constexpr const char* PLAIN_OUTLINE = "140 150 190";
constexpr const char* TEXT_COLOUR = "0 0 0";
constexpr int LUA_FILL[3] = {220, 200, 220};

Document* document() { return App_getDocument(); }
Device* device()
{
    Document* d = document();
    return d ? d->device : nullptr;
}
// There is no null test here. The handlers make sure there is a document, through device() or
// document(), before any state is touched.
int& state(CanvasStateIndex i) { return document()->canvasState[i]; }

// Gives the "R G B" text that IUP colour attributes take.
std::string rgb(const int c[3])
{
    char text[32];
    std::snprintf(text, sizeof text, "%d %d %d", c[0], c[1], c[2]);
    return text;
}

// 0xBBGGRR as normalizeColor takes it.
std::string shifted(const int c[3], int amount)
{
    // Red goes in the low byte, and the result is unpacked the same way. Drawing passes -64 to get
    // the outline shade of a fill colour.
    long colour = normalizeColor(c[0] | (c[1] << 8) | (c[2] << 16), amount, amount, amount);
    int out[3] = {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF)};
    return rgb(out);
}

// A null record or a record of another type reads as 0.
double realValue(ParamRecord* record)
{
    return record && record->type == PARAM_REAL ? record->value.real : 0.0;
}

// The contact-qualified key (for example "Anode.Thickness") is tried before the bare "Thickness".
// The first record found is used, and if it is not real it reads as 0.
double contactThickness(Contact* contact)
{
    if (contact == nullptr) {
        return 0.0;
    }
    for (std::string key : {std::string(contact->name) + ".Thickness", std::string("Thickness")}) {
        if (ParamRecord* record = Contact_findParam(contact, key.c_str())) {
            return realValue(record);
        }
    }
    return 0.0;
}

std::string layerText(Layer* layer, const char* key)
{
    // Zero-filled, so a value that is not found reads as "".
    char text[PARAM_VALUE_SIZE] = {};
    Layer_getValueText(layer, key, text);
    return text;
}

// A layer whose model names a Lua file gets the fixed LUA_FILL instead of its computed colour.
bool modelledByLua(Layer* layer, const char* key)
{
    return FileNames_namesLua(layerText(layer, key));
}

// Stored in the order x0, y0, x1, y1; rectOf reads them back in the same order.
void rememberRect(int rect[4], const CanvasRect& r)
{
    rect[0] = r.x0;
    rect[1] = r.y0;
    rect[2] = r.x1;
    rect[3] = r.y1;
}

CanvasRect rectOf(const int rect[4]) { return {rect[0], rect[1], rect[2], rect[3]}; }

// The stack as it was last drawn.
CanvasLayout lastLayout()
{
    // Without a device the layout is empty. Hit tests therefore use the positions of the last
    // draw, not of the current thicknesses.
    CanvasLayout layout;
    Device* d = device();
    if (d == nullptr) {
        return layout;
    }
    layout.anode = rectOf(d->anode->canvasRect);
    layout.cathode = rectOf(d->cathode->canvasRect);
    for (int i = 0; i < d->layerCount; ++i) {
        layout.layers.push_back(rectOf(d->layers[i]->canvasRect));
    }
    return layout;
}

void fillRect(Ihandle* canvas, const std::string& colour, int x0, int y0, int x1, int y1)
{
    IupSetStrAttribute(canvas, "DRAWCOLOR", colour.c_str());
    IupSetAttribute(canvas, "DRAWSTYLE", "FILL");
    IupDrawRectangle(canvas, x0, y0, x1, y1);
}

void outline(Ihandle* canvas, const std::string& colour, int x0, int y0, int x1, int y1,
             bool selected)
{
    IupSetStrAttribute(canvas, "DRAWCOLOR", colour.c_str());
    IupSetAttribute(canvas, "DRAWSTYLE", "STROKE");
    IupDrawRectangle(canvas, x0, y0, x1, y1);
    // A selected item gets a second rectangle one pixel inside the first, which doubles the
    // stroke.
    if (selected) {
        IupDrawRectangle(canvas, x0 + 1, y0 + 1, x1 - 1, y1 - 1);
    }
}

void textSize(Ihandle* canvas, const std::string& text, int& w, int& h)
{
    w = h = 0;
    IupDrawGetTextSize(canvas, text.c_str(), static_cast<int>(text.size()), &w, &h);
}

void centredText(Ihandle* canvas, const std::string& text, int width, int y)
{
    int w = 0, h = 0;
    textSize(canvas, text, w, h);
    IupSetAttribute(canvas, "DRAWCOLOR", TEXT_COLOUR);
    // Centred across the given width starting from canvas x 0, and never placed left of 0.
    IupDrawText(canvas, text.c_str(), static_cast<int>(text.size()), std::max(0, (width - w) / 2),
                y, -1, -1);
}

void drawContact(Ihandle* canvas, Contact* contact, const CanvasRect& r, bool selected)
{
    // x1 and y1 are treated as exclusive, as in finishMove's row test, so each shape ends one
    // pixel before them.
    fillRect(canvas, rgb(contact->color), r.x0, r.y0, r.x1 - 1, r.y1 - 1);
    outline(canvas, selected ? SELECTION_COLOUR : shifted(contact->color, -64), r.x0, r.y0,
            r.x1 - 1, r.y1 - 1, selected);
    rememberRect(contact->canvasRect, r);
}

}  // namespace

// The name is the list item cut to 31 characters. The doping line depends on the dopant type, and
// numbers have six significant digits. A negative point count shows the mesh as "File".
DeviceCanvasLabels DeviceCanvas_labels(Document* doc, Layer* layer, int index0)
{
    // A number is shown as the suite prints one, to six significant
    // digits: a thickness summed of nine 0.1 um is 0.9, not
    // 0.8999999999999999.
    auto shown = [](double value) {
        char text[64];
        kov_reformatAuto(value, text, 31, 6);
        return std::string(text);
    };
    DeviceCanvasLabels labels;
    char item[512] = {};
    WindowMain_formatLayerItem(index0, item);
    labels.name = std::string(item).substr(0, 31);
    const int type = Layer_getDopantType(layer);
    if (type == DOPANT_DONOR || type == DOPANT_ACCEPTOR) {
        labels.doping = std::string(type == DOPANT_DONOR ? "ND = " : "NA = ") +
                        shown(realValue(Layer_findParam(layer, "Dopant.N"))) + "  [1/cm3]";
    } else {
        labels.doping = type == DOPANT_INTRINSIC ? "Intrinsic" : "Unknown";
    }
    labels.thickness = "t = " + shown(realValue(Layer_findParam(layer, "Thickness"))) + "  [um]";
    labels.points = Device_getLayerMeshPoints(doc, layer);
    labels.mesh = labels.points < 0 ? "Mesh = File"
                                    : "Mesh = " + std::to_string(labels.points) + "  [points]";
    return labels;
}

namespace {

void drawLayerLabels(Ihandle* canvas, Document* doc, Layer* layer, int index0, const CanvasRect& r,
                     int textHeight)
{
    const int width = r.x1 - r.x0;
    const DeviceCanvasLabels labels = DeviceCanvas_labels(doc, layer, index0);
    const std::string& name = labels.name;
    const std::string& doping = labels.doping;
    const int points = labels.points;

    CanvasTextSize nameSize, lineSize;
    textSize(canvas, name, nameSize.width, nameSize.height);
    textSize(canvas, doping, lineSize.width, lineSize.height);
    // The plan decides whether the name fits and how many of the three lines fit. Lines are drawn
    // in the order doping, thickness, mesh, so a short layer keeps its doping line first.
    CanvasLabelPlan plan = CanvasGeometry_labelPlan(r, nameSize, static_cast<int>(name.size()),
                                                    lineSize, textHeight, points != 0);
    // Text that does not fit the width ends in an ellipsis.
    IupSetAttribute(canvas, "DRAWTEXTELLIPSIS", "Yes");
    if (plan.name) {
        centredText(canvas, name, width, plan.nameY);
    }
    const std::string* lines[3] = {&labels.doping, &labels.thickness, &labels.mesh};
    for (int i = 0; i < plan.lines; ++i) {
        centredText(canvas, *lines[i], width, plan.lineY[i]);
    }
}

// Selects and shows a layer; the fields of the layer shown before are
// stored first unless the caller did that already.
void showLayerAt(int number, bool storeFields = true)
{
    if (storeFields) {
        WindowMain_applyFields(0, 0);
    }
    if (Ihandle* list = IupGetHandle(KOV_WindowMain_LayerList)) {
        IupSetInt(list, "VALUE", number);
    }
    WindowMain_setSelection(number, -1);
    WindowMain_showLayer();
}

void setCursor(Ihandle* canvas, const char* cursor) { IupSetAttribute(canvas, "CURSOR", cursor); }

void popupContactMenu(int contact)
{
    // The chosen contact is published before the menu opens, so the contact window opened from it
    // knows which contact to show.
    IupSetInt(nullptr, KOV_WindowContact_Selected, contact);
    Ihandle* item = IupItem("Parameters...", nullptr);
    IupSetCallback(item, "ACTION",
                   [](Ihandle*) { return WindowMain_openDialog(KOV_WindowContact); });
    if (!WindowMain_hasDialog(KOV_WindowContact)) {
        // The item is shown but greyed out when WindowMain_hasDialog gives false for the contact
        // window.
        IupSetAttribute(item, "ACTIVE", "NO");
    }
    Ihandle* menu = IupMenu(item, nullptr);
    IupSetAttribute(menu, "PARENTDIALOG", KOV_WindowMain);
    // IupPopup returns only after the menu closes, so destroying the menu right after is in order.
    IupPopup(menu, IUP_MOUSEPOS, IUP_MOUSEPOS);
    IupDestroy(menu);
}

void popupLayerMenu()
{
    Ihandle* menu = WindowMain_createLayerMenu();
    if (menu == nullptr) {
        return;
    }
    WindowMain_onLayerMenuOpen(menu);
    IupSetAttribute(menu, "PARENTDIALOG", KOV_WindowMain);
    IupPopup(menu, IUP_MOUSEPOS, IUP_MOUSEPOS);
    IupDestroy(menu);
}

void endDrag(Ihandle* canvas, bool redraw)
{
    // Clears the marker and the press and last coordinates. -1 in the moving and border slots
    // means no drag, since the handlers test for values above 0.
    for (CanvasStateIndex i : {CS_MARKER_SHOWN, CS_MARKER_X0, CS_MARKER_Y0, CS_MARKER_X1,
                               CS_MARKER_Y1, CS_PRESS_X, CS_PRESS_Y, CS_LAST_X, CS_LAST_Y}) {
        state(i) = 0;
    }
    state(CS_MOVING_LAYER) = -1;
    state(CS_BORDER_LAYER) = -1;
    setCursor(canvas, "ARROW");
    if (redraw) {
        DeviceCanvas_redraw();
    }
}

CanvasRect marker()
{
    return {state(CS_MARKER_X0), state(CS_MARKER_Y0), state(CS_MARKER_X1), state(CS_MARKER_Y1)};
}

void setMarker(const CanvasRect& r)
{
    state(CS_MARKER_X0) = r.x0;
    state(CS_MARKER_Y0) = r.y0;
    state(CS_MARKER_X1) = r.x1;
    state(CS_MARKER_Y1) = r.y1;
}

void finishMove(Ihandle* canvas, int y)
{
    const int moving = state(CS_MOVING_LAYER);
    // A release less than 13 pixels above or below the press counts as a click, not a move.
    if (std::abs(y - state(CS_PRESS_Y)) < 13) {
        endDrag(canvas, true);
        return;
    }
    CanvasLayout layout = lastLayout();
    CanvasRect m = marker();
    int target = -1;
    // The target is the layer whose rows hold the marker's last row. If several do, the loop keeps
    // the last one.
    for (size_t i = 0; i < layout.layers.size(); ++i) {
        const CanvasRect& r = layout.layers[i];
        if (m.y1 - 1 >= r.y0 && m.y1 - 1 < r.y1) {
            target = static_cast<int>(i) + 1;
        }
    }
    // No redraw here, because each path below redraws or shows a layer.
    endDrag(canvas, false);
    if (target < 1 || target == moving) {
        DeviceCanvas_redraw();
        return;
    }
    WindowMain_applyFields(0, 0);
    WindowMain_setSelection(moving, -1);
    // One step at a time, so each move is the layer commands' own.
    int step = target > moving ? 1 : -1;
    // Example: moving layer 2 to 4 selects 2 and moves it +1, then selects 3 and moves it +1, so
    // the loop ends with the layer at 4.
    for (int at = moving; at != target; at += step) {
        WindowMain_setSelection(at, -1);
        WindowMain_moveLayer(step);
    }
    showLayerAt(target, false);
}

void finishBorder(Ihandle* canvas, int y)
{
    Device* d = device();
    const int number = state(CS_BORDER_LAYER);
    CanvasLayout layout = lastLayout();
    CanvasRect m = marker();
    endDrag(canvas, false);
    // A border number outside 1..layerCount only redraws, which also clears the marker.
    if (number < 1 || number > d->layerCount) {
        DeviceCanvas_redraw();
        return;
    }
    Layer* layer = d->layers[number - 1];
    ParamRecord* record = Layer_findParam(layer, "Thickness");
    // h is the layer's drawn height. The marker's height against h, together with the old
    // thickness, gives the new thickness.
    const int h = layout.layers[number - 1].height();
    double t = CanvasGeometry_draggedThickness(m.height(), h, realValue(record), m.height() - h);
    // A layer without a Thickness record, or a result that is not positive, changes nothing.
    if (record == nullptr || t <= 0.0) {
        DeviceCanvas_redraw();
        return;
    }
    // The fields first: they still show the old thickness.
    WindowMain_applyFields(0, 0);
    char text[64];
    // The thickness is written as text, so the record parses it as it would a typed value. The
    // document is marked modified only when the revision moved.
    Real_format(t, text, sizeof text);
    int revision = record->revision;
    Param_setValueText(record, text, nullptr, 0);
    if (record->revision != revision) {
        Document_setModified(document(), 1);
    }
    // Every layer's colours are refreshed, not only those of the resized layer.
    for (int i = 0; i < d->layerCount; ++i) {
        Layer_updateColors(d->layers[i]);
    }
    showLayerAt(number, false);
}

}  // namespace

Ihandle* DeviceCanvas_create()
{
    Ihandle* canvas = IupCanvas(nullptr);
    IupSetHandle(CANVAS, canvas);
    IupSetAttributes(
        canvas, "EXPAND=VERTICAL, RASTERSIZE=250x, BORDER=NO, DROPFILESTARGET=YES, CANFOCUS=YES");
    // ACTION draws; the other callbacks give the press, drag, drop and key handling below.
    IupSetCallback(canvas, "ACTION", DeviceCanvas_draw);
    IupSetCallback(canvas, "BUTTON_CB", DeviceCanvas_onButton);
    IupSetCallback(canvas, "MOTION_CB", DeviceCanvas_onMotion);
    IupSetCallback(canvas, "DROPFILES_CB", DeviceCanvas_onDropFiles);
    IupSetCallback(canvas, "KEYPRESS_CB", DeviceCanvas_onKeyPress);
    return canvas;
}

void DeviceCanvas_redraw()
{
    // Does nothing until the canvas has been created and registered under its name.
    if (Ihandle* canvas = IupGetHandle(CANVAS)) {
        IupRedraw(canvas, 0);
    }
}

int DeviceCanvas_draw(Ihandle* canvas, float, float)
{
    Settings* settings = App_getSettings();
    Document* doc = document();
    Device* d = device();
    // Nothing is drawn without settings, a device with both contacts, and the layer list of the
    // main window.
    if (settings == nullptr || canvas == nullptr || d == nullptr || d->anode == nullptr ||
        d->cathode == nullptr || IupGetHandle(KOV_WindowMain_LayerList) == nullptr) {
        return IUP_DEFAULT;
    }
    IupDrawBegin(canvas);
    const char* background = IupGetGlobal("DLGBGCOLOR");
    IupSetStrAttribute(canvas, "DRAWCOLOR", background ? background : "240 240 240");
    IupDrawParentBackground(canvas);
    int width = 0, height = 0;
    IupDrawGetSize(canvas, &width, &height);

    std::vector<double> thicknesses;
    for (int i = 0; i < d->layerCount; ++i) {
        thicknesses.push_back(realValue(Layer_findParam(d->layers[i], "Thickness")));
    }
    CanvasLayout layout = CanvasGeometry_layout(width, height, contactThickness(d->anode),
                                                contactThickness(d->cathode), thicknesses);
    // The selected contact is 1 for the anode and 2 for the cathode. A layer shows as selected
    // only while no contact is (value below 1).
    const int selectedLayer = doc->canvasState[CS_SELECTED_LAYER];
    const int selectedContact = doc->canvasState[CS_SELECTED_CONTACT];
    drawContact(canvas, d->anode, layout.anode, selectedContact == 1);

    int textWidth = 0, textHeight = 0;
    // "QWy" measures a line that has both ascenders and a descender; 4 pixels of spacing are
    // added.
    textSize(canvas, "QWy", textWidth, textHeight);
    textHeight += 4;
    // A colourise mode other than these three keeps the plain fill and the plain outline.
    const int mode = settings->DeviceColorize;
    for (int i = 0; i < d->layerCount; ++i) {
        Layer* layer = d->layers[i];
        const CanvasRect& r = layout.layers[i];
        std::string fill = PLAIN_FILL;
        const int* colour = nullptr;
        if (mode == COLORIZE_DOPING) {
            colour = modelledByLua(layer, "Dopant.Model") ? LUA_FILL : layer->dopingColor;
        } else if (mode == COLORIZE_BANDGAP) {
            colour = modelledByLua(layer, "Bandgap.Model") ? LUA_FILL : layer->bandgapColor;
        } else if (mode == COLORIZE_MESH) {
            colour = layer->meshColor;
        }
        if (colour != nullptr) {
            fill = rgb(colour);
        }
        fillRect(canvas, fill, r.x0, r.y0, r.x1 - 1, r.y1 - 1);
        const bool selected = selectedLayer == i + 1 && selectedContact < 1;
        std::string edge = selected ? SELECTION_COLOUR
                           : colour ? shifted(colour, -64)
                                    : PLAIN_OUTLINE;
        outline(canvas, edge, r.x0, r.y0, r.x1 - 1, r.y1 - 1, selected);
        rememberRect(layer->canvasRect, r);
        drawLayerLabels(canvas, doc, layer, i, r, textHeight);
    }
    drawContact(canvas, d->cathode, layout.cathode, selectedContact == 2);
    // The marker is drawn dashed, one pixel inside its rectangle.
    if (doc->canvasState[CS_MARKER_SHOWN]) {
        CanvasRect m = marker();
        IupSetAttribute(canvas, "DRAWCOLOR", SELECTION_COLOUR);
        IupSetAttribute(canvas, "DRAWSTYLE", "STROKE_DASH");
        IupDrawRectangle(canvas, m.x0 + 1, m.y0 + 1, m.x1 - 2, m.y1 - 2);
    }
    IupDrawEnd(canvas);
    return IUP_DEFAULT;
}

int DeviceCanvas_onButton(Ihandle* canvas, int button, int pressed, int x, int y, char* status)
{
    Device* d = device();
    if (d == nullptr || Dialog_isShown()) {
        return IUP_DEFAULT;
    }
    // Read before the marker and the motion stamp are reset below, so a release can still finish
    // its drag.
    const bool dragging = state(CS_MOVING_LAYER) > 0 || state(CS_BORDER_LAYER) > 0;
    state(CS_MARKER_SHOWN) = 0;
    state(CS_MOTION_TIME) = 0;
    CanvasLayout layout = lastLayout();
    CanvasHit hit = CanvasGeometry_hitTest(layout, x, y);
    // IUP's status text carries 'D' at index 5 for a double click.
    const bool doubleClick = status != nullptr && std::strlen(status) > 5 && status[5] == 'D';

    if (pressed) {
        IupSetFocus(canvas);
        if (hit.kind == CanvasHitKind::ANODE || hit.kind == CanvasHitKind::CATHODE) {
            int contact = hit.kind == CanvasHitKind::ANODE ? 1 : 2;
            if (WindowMain_selectedContact() != contact) {
                WindowMain_setSelection(WindowMain_selectedLayerNumber(), contact);
                DeviceCanvas_redraw();
            }
        } else {
            // The border test uses the selection from before this press, so a press on the
            // selected layer's border does not select the layer next to it.
            const int selected = WindowMain_selectedLayerNumber();
            // A press on the selected layer's border starts a resize even
            // though it lies outside the layer's hit area.
            const bool onBorder = button == IUP_BUTTON1 && WindowMain_selectedContact() < 1 &&
                                  CanvasGeometry_isOnBorder(layout, selected, x, y);
            WindowMain_setSelection(selected, -1);
            if (hit.kind == CanvasHitKind::LAYER && !onBorder) {
                showLayerAt(hit.layer);
            }
            // Moves and border drags are armed only with the left button and only when there is
            // more than one layer.
            if (button == IUP_BUTTON1 && d->layerCount > 1) {
                // The selection is read again because showLayerAt may have changed it. A single
                // press on an unselected layer therefore selects it and arms a move at once.
                const int current = WindowMain_selectedLayerNumber();
                const bool startBorder = CanvasGeometry_isOnBorder(layout, current, x, y);
                const bool startMove =
                    !startBorder && hit.kind == CanvasHitKind::LAYER && hit.layer == current;
                if (startBorder || startMove) {
                    state(startBorder ? CS_BORDER_LAYER : CS_MOVING_LAYER) = current;
                    setMarker(layout.layers[current - 1]);
                    state(CS_MARKER_SHOWN) = 1;
                    state(CS_PRESS_X) = state(CS_LAST_X) = x;
                    state(CS_PRESS_Y) = state(CS_LAST_Y) = y;
                    setCursor(canvas, startBorder ? "RESIZE_NS" : "ARROW");
                }
            }
        }
        // A double click drops any drag just armed. A layer opens the parameter window; a contact
        // is published and opens the contact window.
        if (doubleClick) {
            endDrag(canvas, false);
            if (hit.kind == CanvasHitKind::LAYER) {
                WindowMain_openDialog(KOV_WindowParam);
            } else if (hit.kind != CanvasHitKind::NONE) {
                IupSetInt(nullptr, KOV_WindowContact_Selected,
                          hit.kind == CanvasHitKind::ANODE ? 1 : 2);
                WindowMain_openDialog(KOV_WindowContact);
            }
        }
        return IUP_DEFAULT;
    }

    // Menus open on the right button's release, not on its press.
    if (button == IUP_BUTTON3) {
        if (hit.kind == CanvasHitKind::ANODE || hit.kind == CanvasHitKind::CATHODE) {
            popupContactMenu(hit.kind == CanvasHitKind::ANODE ? 1 : 2);
        } else if (hit.kind == CanvasHitKind::LAYER) {
            popupLayerMenu();
        }
        return IUP_DEFAULT;
    }
    // A left-button release during a drag finishes it as a move or as a thickness change.
    if (button == IUP_BUTTON1 && dragging) {
        if (state(CS_MOVING_LAYER) > 0) {
            finishMove(canvas, y);
        } else {
            finishBorder(canvas, y);
        }
        return IUP_DEFAULT;
    }
    // Any other release clears the drag state and redraws.
    endDrag(canvas, true);
    return IUP_DEFAULT;
}

int DeviceCanvas_onMotion(Ihandle* canvas, int x, int y, char*)
{
    if (device() == nullptr || Dialog_isShown()) {
        return IUP_DEFAULT;
    }
    // The clock is masked to 30 bits so the stamp fits a non-negative int.
    const int now = static_cast<int>(static_cast<long long>(kov_clockMs()) & 0x3FFFFFFF);
    // A stamp below 12 (0 after a reset) counts as no stamp yet. Otherwise events within 19 ms of
    // the last handled one are dropped. Example: stamp 1000, an event at 1010 is skipped and one
    // at 1020 is handled.
    if (state(CS_MOTION_TIME) < 12) {
        state(CS_MOTION_TIME) = now;
    } else if (now - state(CS_MOTION_TIME) < 19) {
        return IUP_DEFAULT;
    }
    state(CS_MOTION_TIME) = now;
    CanvasLayout layout = lastLayout();
    const int moving = state(CS_MOVING_LAYER);
    const int border = state(CS_BORDER_LAYER);
    // Without a drag, motion only sets the resize cursor over the selected layer's border.
    if (moving < 1 && border < 1) {
        const bool onBorder =
            WindowMain_selectedContact() < 1 &&
            CanvasGeometry_isOnBorder(layout, WindowMain_selectedLayerNumber(), x, y);
        setCursor(canvas, onBorder ? "RESIZE_NS" : "ARROW");
        return IUP_DEFAULT;
    }
    // dy is measured from the last handled motion, not from the press, so the marker moves step by
    // step. The bottom layer's border is its own drag kind.
    const int dy = y - state(CS_LAST_Y);
    CanvasDrag drag = moving > 0                                         ? CanvasDrag::MOVE
                      : border == static_cast<int>(layout.layers.size()) ? CanvasDrag::LAST_BORDER
                                                                         : CanvasDrag::BORDER;
    setMarker(CanvasGeometry_dragMarker(marker(), drag, dy));
    state(CS_MARKER_SHOWN) = 1;
    state(CS_LAST_X) = x;
    state(CS_LAST_Y) = y;
    DeviceCanvas_redraw();
    return IUP_DEFAULT;
}

int DeviceCanvas_onDropFiles(Ihandle*, const char* fileName, int, int, int)
{
    if (fileName != nullptr) {
        std::string file = fileName;  // the open may change what the pointer shows
        Document_open(file.c_str(), 1, 1);
    }
    // IUP_IGNORE is returned even after a file is opened.
    return IUP_IGNORE;
}

int DeviceCanvas_onKeyPress(Ihandle* canvas, int key, int pressed)
{
    // Keys act only while the canvas itself has focus. IUP_CONTINUE passes every key on to IUP.
    if (!pressed || IupGetFocus() != canvas || document() == nullptr || Dialog_isShown()) {
        return IUP_CONTINUE;
    }
    switch (key) {
    case K_UP:
    case K_PGUP: WindowMain_stepSelection(0, -1); break;
    case K_DOWN:
    case K_PGDN: WindowMain_stepSelection(0, +1); break;
    case K_cUP: WindowMain_moveLayer(-1); break;
    case K_cDOWN: WindowMain_moveLayer(+1); break;
    case K_DEL: WindowMain_deleteLayer(); break;
    case K_INS: WindowMain_insertLayer(); break;
    default:
        // iup_XkeyBase removes the modifier bits, so Enter with a modifier also opens the window.
        if (iup_XkeyBase(key) == K_CR) {
            if (int contact = WindowMain_selectedContact(); contact > 0) {
                IupSetInt(nullptr, KOV_WindowContact_Selected, contact);
                WindowMain_openDialog(KOV_WindowContact);
            } else if (WindowMain_selectedLayerNumber() >= 1) {
                WindowMain_openDialog(KOV_WindowParam);
            }
        }
        break;
    }
    // Every key that reaches the switch redraws, including keys that did nothing.
    DeviceCanvas_redraw();
    return IUP_CONTINUE;
}
