// The translation unit the interface libraries' shared precompiled header
// is built with; the library it makes holds nothing.
