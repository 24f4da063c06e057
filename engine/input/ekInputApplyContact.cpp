// Device-file reader: the anode and the cathode. The two differ only in
// their keys' prefix, the layer they touch and two rules of the kind: the
// anode keeps a kind the file names, the cathode turns Schottky whenever a
// barrier is given.
#include <cmath>
#include <cwchar>
#include <string>

#include "ElecDevice.h"
#include "ekFormat.h"
#include "ekContact.h"
#include "ekHelpers.h"
#include "ekLimits.h"
#include "ekInputReader.h"
#include "kovbase.h"
#include "nucore.h"

// The editor holds a contact's kind and barrier to the same limit.
static_assert(ekContact::BARRIER_THRESHOLD == KOV_CONTACT_BARRIER_MIN);

namespace {

constexpr const wchar_t* DEFAULT_CONTACT = L"Cx";
constexpr size_t CONTACT_MATERIAL_LENGTH = 15;

}  // namespace

bool ekInputReader::applyContact(bool anode)
{
    const wchar_t* section = anode ? L"Anode" : L"Cathode";
    const wchar_t* lower = anode ? L"anode" : L"cathode";
    const int position = anode ? ekInput::SECTION_ANODE : ekInput::SECTION_CATHODE;
    const int line = headerLine(position);
    ekContact* contact = anode ? device->getAnode() : device->getCathode();
    if (contact == nullptr) {
        setLineOut(0);
        sigma->error(L"invalid semiconductor device");
        return false;
    }
    auto key = [&](const wchar_t* name) { return ek_format(L"%ls.%ls", section, name); };

    uint8_t type = ekContact::TYPE_OHMIC;
    bool typeByFile = false;
    std::wstring word;
    if (!checkWord(section, key(L"Type").c_str()) || !checkWord(section, key(L"Tunnel").c_str()) ||
        !checkWord(section, key(L"Boundary").c_str()) ||
        !checkRange(section, key(L"Phi").c_str()) || !checkRange(section, key(L"Rn").c_str()) ||
        !checkRange(section, key(L"Rp").c_str()) || !checkRange(section, key(L"Index.n").c_str()) ||
        !checkRange(section, key(L"Index.k").c_str()) ||
        !checkRange(section, key(L"Thickness").c_str())) {
        return false;
    }
    std::string kind;
    if (wordOf(section, key(L"Type").c_str(), &kind)) {
        if (kind == "Schottky") {
            type = ekContact::TYPE_SCHOTTKY;
            typeByFile = true;
        } else if (kind == "Ohmic") {
            type = ekContact::TYPE_OHMIC;
            typeByFile = anode;
        }
    }
    double phi = 0.0;
    const bool hasPhi = real(section, key(L"Phi").c_str(), &phi);
    const bool ohmicByFile = kind == "Ohmic";
    // The threshold and a barrier beside it are written with the digits
    // that tell them apart: at six, 0.00861733 reads as the threshold and
    // lies below it.
    constexpr int BARRIER_DIGITS = 12;
    const std::wstring threshold = nu_numberText(ekContact::BARRIER_THRESHOLD, BARRIER_DIGITS);
    if (hasPhi && phi >= ekContact::BARRIER_THRESHOLD && !typeByFile) {
        type = ekContact::TYPE_SCHOTTKY;
        if (ohmicByFile) {
            // The cathode's barrier decides its kind over the word.
            changedValue(
                section, key(L"Type").c_str(), L"Schottky",
                ek_format(L"%ls.Phi = %ls eV at line %d is a barrier: a barrier of at "
                          L"least %ls eV always makes the %ls Schottky",
                          section, nu_numberText(phi, BARRIER_DIGITS).c_str(),
                          keyLine(section, key(L"Phi").c_str()) + 1, threshold.c_str(), lower));
        }
    }
    // The contact takes so low a barrier as none at all.
    const std::wstring noBarrier =
        L"a barrier below " + threshold + L" eV, kT at 100 K, is no barrier: the contact is ohmic";
    if (hasPhi && phi < ekContact::BARRIER_THRESHOLD && type == ekContact::TYPE_SCHOTTKY &&
        phi <= 0.0) {
        changedValue(section, key(L"Type").c_str(), L"Ohmic",
                     ek_format(L"%ls.Phi = 0 at line %d: ", section,
                               keyLine(section, key(L"Phi").c_str()) + 1) +
                         noBarrier);
    }
    if (hasPhi && phi > 0.0) {
        if (phi < ekContact::BARRIER_THRESHOLD) {
            changedValue(section, key(L"Phi").c_str(), L"0", noBarrier);
        } else if (type == ekContact::TYPE_OHMIC) {
            unusedValue(section, key(L"Phi").c_str(),
                        written(section, key(L"Type").c_str()) + L" at line " +
                            std::to_wstring(keyLine(section, key(L"Type").c_str()) + 1) +
                            L": an ohmic contact has no barrier");
        }
    }
    if (type == ekContact::TYPE_SCHOTTKY && !hasPhi) {
        const int at = keyLine(section, key(L"Type").c_str());
        return fail(at, ek_format(L"Schottky contact without its barrier at line %d: %ls needs "
                                  L"%ls.Phi (the barrier height in eV, counted from the "
                                  L"conduction band)",
                                  at + 1, written(section, key(L"Type").c_str()).c_str(), section));
    }
    double Rn = ekContact::DEFAULT_VELOCITY, Rp = ekContact::DEFAULT_VELOCITY;
    real(section, key(L"Rn").c_str(), &Rn);
    real(section, key(L"Rp").c_str(), &Rp);
    // An ohmic contact holds both quasi-Fermi levels at the applied bias,
    // an infinite surface recombination: a finite velocity there would
    // describe a contact the run does not simulate.
    if (type == ekContact::TYPE_OHMIC) {
        for (const wchar_t* name : {L"Rn", L"Rp"}) {
            if (has(section, key(name).c_str())) {
                unusedValue(section, key(name).c_str(),
                            L"an ohmic contact recombines without limit; surface recombination "
                            L"velocities apply to a Schottky contact");
            }
        }
    }
    std::string tunnelWord;
    const bool tunnel = wordOf(section, key(L"Tunnel").c_str(), &tunnelWord) && tunnelWord == "Yes";
    if (tunnel && type == ekContact::TYPE_OHMIC) {
        unusedValue(section, key(L"Tunnel").c_str(),
                    L"an ohmic contact has no barrier to tunnel through");
    } else if (tunnel) {
        // What the switch adds is easily taken for a field-emission contact,
        // which it is not: said in every log, not only a verbose one.
        const int at = keyLine(section, key(L"Tunnel").c_str());
        sigma->update(
            ek_format(L"[INFO]    %ls.Tunnel at line %d: the %ls's electron flux Rn (n - n0) "
                      L"gains the term exp(-K/a) Rn (n - n0), a WKB transmission through a "
                      L"triangular barrier at the field of the first mesh step; it never exceeds "
                      L"the thermionic flux and is no model of field emission through a thin "
                      L"barrier\n",
                      section, at + 1, lower)
                .c_str(),
            0);
    }
    double thickness = 0.0, n = 1.0, k = 0.0;
    real(section, key(L"Thickness").c_str(), &thickness);
    real(section, key(L"Index.n").c_str(), &n);
    real(section, key(L"Index.k").c_str(), &k);
    std::wstring material = DEFAULT_CONTACT;
    if (text(section, key(L"Material").c_str(), &word)) {
        if (ekContact::isStandardMaterial(word.substr(0, CONTACT_MATERIAL_LENGTH).c_str(),
                                          nullptr)) {
            material = word.substr(0, CONTACT_MATERIAL_LENGTH);
        } else if (!isWord(word, {DEFAULT_CONTACT})) {
            return refuseValue(section, key(L"Material").c_str(),
                               L"Cx (no metal film), Al, Ag, Au, Cu, Ni, Pt, Ti");
        }
    }

    if (anode) {
        device->setAnodeLuaEngine();
    } else {
        device->setCathodeLuaEngine();
    }
    std::wstring path;
    if (text(section, key(L"Index.Model").c_str(), &path) &&
        ek_endsWithW(path.c_str(), L".lua") != 0) {
        if (!scriptFile(section, key(L"Index.Model").c_str(), &path)) {
            return false;
        }
        contact->updateIndexScript(path.c_str(), true);
        info(ek_format(L"[INFO]    %ls index model: \"%ls\"\n", lower, path.c_str()));
    } else if (text(section, key(L"Index.File").c_str(), &path) &&
               ek_endsWithW(path.c_str(), L".nk") != 0) {
        if (kov_fileExistsW(resolvePath(path).c_str())) {
            path = resolvePath(path);
        }
        contact->updateIndexFile(path.c_str(), true);
        info(ek_format(L"[INFO]    %ls index file: \"%ls\"\n", lower, path.c_str()));
    }
    if (sigma->err != 0) {
        return failReported(line);
    }

    uint8_t boundary = contact->getBoundary();
    bool boundarySet = false;
    std::string condition;
    if (wordOf(section, key(L"Boundary").c_str(), &condition)) {
        if (condition == "Neumann") {
            boundary = ekContact::BOUNDARY_NEUMANN;
        } else if (condition == "Dirichlet") {
            boundary = ekContact::BOUNDARY_DIRICHLET;
        } else {
            return fail(line, ek_format(L"invalid syntax at line %d: the boundary "
                                        L"condition should be Neumann or Dirichlet",
                                        line + 1));
        }
        boundarySet = true;
    }

    ekLayer* layer = anode ? device->getFirstLayer() : device->getLastLayer();
    contact->update(DEFAULT_CONTACT, phi, Rn, Rp, type, nullptr, layer, 0);
    contact->setTunnel(tunnel);
    if (anode) {
        device->updateAnodeIndex(material.c_str(), thickness, n, k);
    } else {
        device->updateCathodeIndex(material.c_str(), thickness, n, k);
    }
    // A refused contact must end the load before the warnings below clear
    // the channel's status.
    if (sigma->err != 0) {
        return failReported(line);
    }
    if (type == ekContact::TYPE_SCHOTTKY) {
        const int number = anode ? 1 : device->getLayerCount();
        warnDenseContact(section, layer, ek_format(L"Layer%d", number).c_str(), phi);
    }

    if (boundarySet) {
        contact->setBoundary(boundary);
        contact->setBoundarySet(true);
        const bool neumann = boundary == ekContact::BOUNDARY_NEUMANN;
        // A valid choice of the file, not a doubt about it: said in verbose
        // mode only, so that a file whose every line is valid runs without
        // any warning.
        info(ek_format(L"[INFO]    the %ls boundary condition is %ls, suitable for a %ls "
                       L"electric field at the contact (at equilibrium)\n",
                       lower, neumann ? L"Neumann" : L"Dirichlet", neumann ? L"zero" : L"nonzero"));
    }
    info(std::wstring(anode ? L"[INFO]    [Anode]:   Phi = " : L"[INFO]    [Cathode]: Phi = ") +
         nu_numberText(contact->getPhi()) + L" eV   Rn = " + nu_numberText(contact->getRn()) +
         L" cm/s   Rp = " + nu_numberText(contact->getRp()) + L" cm/s\n");
    return true;
}

void ekInputReader::warnDenseContact(const wchar_t* section, const ekLayer* layer,
                                     const wchar_t* layerName, double phi) const
{
    // A bandgap model gives the gap point by point; the layer's constant
    // one says nothing about the contact's.
    if (layer == nullptr || layer->isBandgapScript()) {
        return;
    }
    const double T = device->getT();
    const double kT = kov_thermalVoltage(T);
    const double Eg = layer->getBandgap();
    const double NV = layer->getNV() * std::pow(T / 300.0, 1.5);
    const double highest = Eg + kT * std::log(ekLimits::DENSITY_MAX / NV);
    if (!(phi > highest)) {
        return;
    }
    const std::wstring key = std::wstring(section) + L".Phi";
    const double p0 = NV * std::exp((phi - Eg) / kT);
    sigma->update(
        ek_format(L"[WARNING] at line %d: %ls lies %ls eV beyond the %ls eV bandgap of %ls: the "
                  L"contact holds p0 = NV exp((Phi - Eg)/kT) = %ls holes per cm3, more than the "
                  L"%ls 1/cm3 a run takes as physical (a Phi of at most %ls eV stays below it)\n",
                  keyLine(section, key.c_str()) + 1, written(section, key.c_str()).c_str(),
                  nu_numberText(phi - Eg).c_str(), nu_numberText(Eg).c_str(), layerName,
                  nu_numberText(p0).c_str(), nu_numberText(ekLimits::DENSITY_MAX).c_str(),
                  nu_numberText(highest).c_str())
            .c_str(),
        2);
}
