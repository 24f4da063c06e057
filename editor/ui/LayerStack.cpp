/*
 * Provides the text and selection rules of the layer list: an item's label, the selection to
 * restore after the list is refilled, and a one-step move through the layers and the two contacts.
 * Layer positions are 1-based. A StackSelection holds a layer and a contact, where contact 1 or 2
 * means that contact is selected and any other value means the layer itself.
 */
#include "LayerStack.h"

#include "layer.h"

std::string LayerStack_itemText(int position, const std::string& label, const std::string& material,
                                const std::string& dopantType)
{
    std::string text = std::to_string(position) + " " + (label.empty() ? material : label);
    // Only the position and name are cut back; the dopant suffix is appended after the cut, so it
    // is never lost.
    if (text.size() > 443) {
        text.resize(443);
    }
    switch (Dopant_decode(dopantType.c_str())) {
    case DOPANT_ACCEPTOR: text += " (P)"; break;
    case DOPANT_INTRINSIC: text += " (I)"; break;
    case DOPANT_DONOR: text += " (N)"; break;
    default: break;
    }
    return text;
}

int LayerStack_keptSelection(const char* listValue, int layerCount)
{
    int kept = 1;
    // Only a single digit from 1 to 9 is accepted, so "12", "0" or null all give 1, as does a kept
    // value above layerCount.
    if (listValue != nullptr && listValue[0] >= '1' && listValue[0] <= '9' &&
        listValue[1] == '\0') {
        kept = listValue[0] - '0';
    }
    return kept > layerCount ? 1 : kept;
}

bool LayerStack_step(const StackSelection& current, int layerCount, int index0, int direction,
                     StackSelection& target)
{
    const int n = layerCount;
    const int L = current.layer;
    const int C = current.contact;
    int index = index0;
    // Moving forward: from contact 1 the selection goes to layer 1, from layer L < n to layer L +
    // 1, and from the last layer to contact 2, which then stays put.
    if (direction == 1) {
        if (C == 1) {
            index = 0;
        } else if (C == 2) {
            target = {L, 2};
            return true;
        } else if (L < n) {
            index = L;
        } else {
            target = {L, 2};
            return true;
        }
    } else if (direction == -1) {
        // Moving backward mirrors this: contact 2 goes to layer n, layer L ≥ 2 goes to L - 1,
        // layer 1 goes to contact 1, and contact 1 stays.
        if (C == 1) {
            target = {L, 1};
            return true;
        } else if (C == 2) {
            index = n - 1;
        } else if (L >= 2) {
            index = L - 2;
        } else {
            target = {L, 1};
            return true;
        }
    }
    // Any other direction uses index0 as the 0-based layer. An index outside 0..n-1, as with n ==
    // 0, yields false and leaves target untouched.
    if (index < 0 || index >= n) {
        return false;
    }
    target = {index + 1, -1};
    return true;
}
