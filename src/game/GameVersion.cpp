namespace coil {
const char* GameVersion() { return "0.1.0"; }
}  // namespace coil
