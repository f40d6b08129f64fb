# One folder a user adds to the MATLAB or Octave path: the extensions of every build
# installed into it (each build directory installs its own host's files), the help
# texts, the examples and the licence. scripts/install.sh installs every build that
# exists.
# (MEX_INSTALL_FOLDER is set at the top, before the Octave suite takes its path.)
get_property(_installed GLOBAL PROPERTY MEX_DELIVERABLES)
install(TARGETS ${_installed}
        LIBRARY DESTINATION "${MEX_INSTALL_FOLDER}"
        RUNTIME DESTINATION "${MEX_INSTALL_FOLDER}")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/help/" DESTINATION "${MEX_INSTALL_FOLDER}"
        FILES_MATCHING PATTERN "*.m")
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION "${MEX_INSTALL_FOLDER}/examples"
        FILES_MATCHING PATTERN "*.m" PATTERN "*.png" EXCLUDE)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${MEX_INSTALL_FOLDER}")
