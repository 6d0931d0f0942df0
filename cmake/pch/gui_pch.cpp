// Only here to own the precompiled header that the libraries over Qt Quick reuse.
