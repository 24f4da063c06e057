// ekRunFileNames: the names of the files a simulation reads besides the
// device file (mesh and initial guess, set by the device-file reader) and
// of the result files it wrote last, with the automatic distribution-file
// numbers. The device-file reader reaches the setters through the
// simulator, so this header stays light.
#pragma once

#include "ekOutputNames.h"
#include "kovbase.h"

class ekRunFileNames {
public:
    // ---- mesh and guess file names (set by the device-file reader) -----------
    // Null or empty clears a name; a longer one keeps its first 1023 characters.
    void setMeshFilename(const wchar_t* name) { kov_copyW(MeshFilename, NAME_SIZE, name); }
    void setInitialGuessFilename(const wchar_t* name)
    {
        kov_copyW(InitialGuessFilename, NAME_SIZE, name);
    }
    const wchar_t* getMeshFilename() const { return MeshFilename; }
    const wchar_t* getInitialGuessFilename() const { return InitialGuessFilename; }

    int getFileIndex() const { return FileIndex; }
    int getFileIndexEN() const { return FileIndexEN; }
    void setFileIndexEN(int index) { FileIndexEN = index; }
    // Distribution files are numbered after the state they hold: 1 is the
    // equilibrium, sweep row `row` (counted from 0) is row + 2, whatever
    // order the sweep solved its rows in.
    static int distNumberOfRow(int row) { return row + 2; }
    // With full saving, the number of the file the next stored solution is
    // written to; 0 for a solve that is no row of the sweep (a starting or
    // derivative point, the dark state under a wavelength sweep), which is
    // not written.
    void setSolutionFileNumber(int number) { SolutionFileNumber = number; }
    int getSolutionFileNumber() const { return SolutionFileNumber; }
    const wchar_t* getFilenameEE() const { return FilenameEE; }
    const wchar_t* getFilenameEN() const { return FilenameEN; }
    const wchar_t* getFilenameJV() const { return FilenameJV; }
    const wchar_t* getFilenameCV() const { return FilenameCV; }
    const wchar_t* getFilenameQW() const { return FilenameQW; }

protected:
    static constexpr size_t NAME_SIZE = ekOutputNames::PATH_SIZE;
    wchar_t InitialGuessFilename[NAME_SIZE] = {};
    wchar_t MeshFilename[NAME_SIZE] = {};
    wchar_t FilenameEE[NAME_SIZE] = {};
    wchar_t FilenameEN[NAME_SIZE] = {};
    wchar_t FilenameJV[NAME_SIZE] = {};
    wchar_t FilenameCV[NAME_SIZE] = {};
    wchar_t FilenameQW[NAME_SIZE] = {};
    int FileIndex = 0;
    int FileIndexEN = 0;
    int SolutionFileNumber = 0;
};
