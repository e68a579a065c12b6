<?xml version="1.0" encoding="UTF-8"?>
<!-- Reads ctest's JUnit file (ctest output-junit) for scripts/common.sh: a line per test, or one test's output. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <!-- Without it: "OUTCOME<tab>SECONDS<tab>NAME" a test. With it: that test's output as it printed it. -->
  <xsl:param name="test"/>

  <xsl:template match="/">
    <xsl:choose>
      <xsl:when test="$test != ''">
        <xsl:value-of select="//testcase[@name = $test][1]/system-out"/>
      </xsl:when>
      <xsl:otherwise>
        <xsl:apply-templates select="//testcase"/>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- ctest marks "notrun" both a test that skipped itself (its skip return code or skip pattern)
       and one it could not start (no executable, a required file missing); only the first is a
       skip, the second fails, as ctest's own summary counts it. A disabled test did not run. -->
  <xsl:template match="testcase">
    <xsl:choose>
      <xsl:when test="@status = 'run'">passed</xsl:when>
      <xsl:when test="@status = 'disabled'">skipped</xsl:when>
      <xsl:when test="@status = 'notrun' and starts-with(skipped/@message, 'SKIP_')">skipped</xsl:when>
      <xsl:otherwise>failed</xsl:otherwise>
    </xsl:choose>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="@time"/>
    <xsl:text>&#9;</xsl:text>
    <xsl:value-of select="@name"/>
    <xsl:text>&#10;</xsl:text>
  </xsl:template>
</xsl:stylesheet>
