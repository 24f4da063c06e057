// ekMeshInputs: the mesh file and the initial-guess file a run read, as the
// simulator shows them (the guess file's positions are the mesh).
#pragma once

#include "ekMeshFile.h"

class ekMeshInputs {
public:
    bool hasCustomMesh() const { return meshFile.hasMesh(); }
    bool hasInitialGuess() const { return meshFile.hasGuess(); }
    const double* getCustomMesh() const { return meshFile.z; }
    const double* getGuessV() const { return meshFile.V; }
    const double* getGuessFn() const { return meshFile.Fn; }
    const double* getGuessFp() const { return meshFile.Fp; }

protected:
    // Mesh and initial-guess files: the guess file's positions are the mesh.
    ekMeshFile meshFile;
};
