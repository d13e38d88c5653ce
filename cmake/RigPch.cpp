// The host of the libraries' precompiled header (cmake/RigPch.h).
