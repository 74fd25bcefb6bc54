// The precompiled header's own translation unit: kvx_pch exists only to build the header once.
