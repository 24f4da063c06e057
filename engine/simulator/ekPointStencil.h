// ekPointStencil: a point's V, Fn, Fp (0) with those of the point before (m)
// and after (p); the neighbours' values are not read at the ends of the mesh.
#pragma once

struct ekPointStencil {
    double Vm, V0, Vp;
    double Fnm, Fn0, Fnp;
    double Fpm, Fp0, Fpp;
};
