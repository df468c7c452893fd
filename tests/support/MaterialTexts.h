#pragma once

// Material files the window tests load, paste and expect the export to
// write: the Brass preset, and one that differs from the start in every
// group.
inline constexpr const char* BrassFile =
    "#This file contains values off all material parameters\r\n[Ambient]\r\n84\r\n57\r\n7\r\n255\r\n"
    "[Diffuse]\r\n199\r\n145\r\n29\r\n255\r\n[Specular]\r\n253\r\n240\r\n206\r\n255\r\n[Shininess]\r\n28\r\n"
    "[Emission]\r\n0\r\n0\r\n0\r\n255\r\n";

inline constexpr const char* OtherFile =
    "#This file contains values off all material parameters\r\n[Ambient]\r\n1\r\n2\r\n3\r\n4\r\n"
    "[Diffuse]\r\n5\r\n6\r\n7\r\n8\r\n[Specular]\r\n9\r\n10\r\n11\r\n12\r\n[Shininess]\r\n128\r\n"
    "[Emission]\r\n13\r\n14\r\n15\r\n16\r\n";
